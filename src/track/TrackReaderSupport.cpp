/*
 * Helpers shared by the format readers: calendar dates to day counts, seconds to ISO time text,
 * error messages of the form "FORMAT: what (where)", strict number parsing, and the building of
 * results. finish turns a document without any point into a failure, so each reader can hand over
 * what it built without counting.
 */
#include "TrackReaderSupport.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "AppText.h"

namespace trackread {

// Days since 1970-01-01 of a proleptic Gregorian date, with the year counted from March so the
// leap day falls last. For 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
// 135080; 584388 + 135080 - 719468 = 0.
long daysFromCivil(long year, unsigned month, unsigned day) {
  year -= month <= 2;
  // Subtracting 399 makes the division round down for negative years.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

std::string isoTimeText(long second) {
  const time_t t = static_cast<time_t>(second);
  std::tm fields{};
  // A second outside the range of gmtime_r gives an empty text.
  if (!gmtime_r(&t, &fields)) return std::string();
  char text[80];  // room for any int in every field
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

void setPointTime(WayPoint& point, long second) {
  point.setSecond(second);
  point.setTime(isoTimeText(second));
}

std::string readError(const char* format, const std::string& what, const std::string& where) {
  std::string text = std::string(format) + ": " + what;
  if (!where.empty()) text += " (" + where + ")";
  return text;
}

std::string atLine(size_t line) {
  char text[64];
  std::snprintf(text, sizeof text, _("line %zu"), line);
  return text;
}

std::string atByte(size_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, _("byte %zu"), offset);
  return text;
}

TrackReadResult failure(std::string message) {
  TrackReadResult result;
  result.message = std::move(message);
  return result;
}

TrackReadResult finish(std::unique_ptr<Gpx> gpx, const char* format, std::string message) {
  long points = 0;
  for (long i = 0; gpx && i < gpx->getTrackCount(); ++i) {
    points += gpx->getTrack(i)->getWayPointCount();
  }
  // With no point, a message that is already set (for example damage) becomes the failure text
  // instead of the general one.
  if (points == 0) {
    return failure(message.empty() ? readError(format, _("the file holds no points"), "")
                                   : std::move(message));
  }
  TrackReadResult result;
  result.gpx = std::move(gpx);
  result.message = std::move(message);
  return result;
}

bool parseNumber(std::string_view text, double& value) {
  // from_chars does not accept a leading '+', so it is removed first; a lone "+" then fails as
  // empty.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "12 " fails; "inf" and "nan" parse but are rejected as not
  // finite.
  return parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value);
}

Track* wayPointTrack(WayPoint* point, const std::string& name) {
  auto* track = new Track;
  // The track name gets the "WP: " prefix, while the point keeps the bare name.
  track->setTrackName("WP: " + name);
  track->setKind(TrackKind::WayPoint);
  point->setName(name);
  track->addWayPoint(point);
  return track;
}

bool validPosition(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 &&
         latitude <= 90 && longitude >= -180 && longitude <= 180;
}

}  // namespace trackread
