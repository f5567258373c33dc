// Reading IGC flight recorder files.
#include "IgcReader.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "AppText.h"
#include "TrackReaderSupport.h"

namespace {

constexpr const char* kFormat = "IGC";

// Reads exactly `count` decimal digits starting at `from` into `value`. It returns false when the
// text is too short or a character is no digit, and `value` then holds only the digits read so
// far. For example, "190115" read from 0 with a count of 2 gives 19.
bool digits(std::string_view text, size_t from, size_t count, long& value) {
  if (from + count > text.size()) return false;
  value = 0;
  for (size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A signed five-digit altitude ("-0012" has its sign in the first place).
bool altitude(std::string_view text, size_t from, long& value) {
  // Both forms take five places: a sign and four digits, or five digits. "-0012" gives -12 and
  // "00587" gives 587.
  if (from + 5 > text.size()) return false;
  if (text[from] == '-') {
    if (!digits(text, from + 1, 4, value)) return false;
    value = -value;
    return true;
  }
  return digits(text, from, 5, value);
}

// "HFDTE190115" or "HFDTEDATE:190115,01" to days since 1970-01-01.
bool headerDate(std::string_view line, long& days) {
  // The six date digits follow "HFDTE" at place 5, or follow "DATE:" in the longer header form, so
  // `at` is 5 or 10.
  size_t at = 5;
  if (line.substr(at, 5) == "DATE:") at += 5;
  long day, month, year;
  if (!digits(line, at, 2, day) || !digits(line, at + 2, 2, month) ||
      !digits(line, at + 4, 2, year) || day < 1 || day > 31 || month < 1 || month > 12) {
    return false;
  }
  // Flight recorders came after 1980; two-digit years below 80 are 20xx.
  year += year >= 80 ? 1900 : 2000;
  // For example, "190115" gives day 19, month 1 and year 15, which becomes 2015 and is then
  // counted as days since 1970-01-01.
  days = trackread::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return true;
}

// "DDMMmmm" + "N"/"S" or "DDDMMmmm" + "E"/"W" to degrees.
bool angle(std::string_view line, size_t from, size_t degreeDigits, double& degrees) {
  // The minutes come as two digits and three thousandths. With two degree digits, "5206343N" is 52
  // + 06.343 / 60, about 52.1057 degrees. The hemisphere letter follows at from + degreeDigits +
  // 5, which is place 14 for latitude and 23 for longitude.
  long whole, minutes, thousandths;
  if (!digits(line, from, degreeDigits, whole) || !digits(line, from + degreeDigits, 2, minutes) ||
      !digits(line, from + degreeDigits + 2, 3, thousandths) || minutes > 59) {
    return false;
  }
  degrees = whole + (minutes + thousandths / 1000.0) / 60.0;
  const char hemisphere = line[from + degreeDigits + 5];
  if (hemisphere == 'S' || hemisphere == 'W') {
    degrees = -degrees;
  } else if (hemisphere != 'N' && hemisphere != 'E') {
    return false;
  }
  return true;
}

}  // namespace

bool LooksLikeIgc(const char* data, size_t size) {
  std::string_view text(data, size);
  // An IGC file must begin with an A record. After the first line, at most 4096 bytes are
  // searched: the second line must start with H or B, or an HFDTE header must begin a later line.
  if (text.size() < 4 || text[0] != 'A') return false;
  const size_t lineEnd = text.find('\n');
  if (lineEnd == std::string_view::npos) return false;
  const std::string_view rest = text.substr(lineEnd + 1, 4096);
  return rest.compare(0, 1, "H") == 0 || rest.compare(0, 1, "B") == 0 ||
         rest.find("\nHFDTE") != std::string_view::npos;
}

TrackReadResult ReadIgcBuffer(const char* data, size_t size) {
  const std::string_view text(data, size);
  auto gpx = std::make_unique<Gpx>();
  auto* track = new Track;
  gpx->addTrack(track);
  // `day` stays -1 until a date header parses, and until then fixes get only a time of day.
  // `previousTime` is -1 before the first fix.
  long day = -1;
  long previousTime = -1;
  size_t lineNumber = 0;
  size_t badLines = 0, firstBadLine = 0;
  bool cutOff = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool lastLine = end == std::string_view::npos;
    if (lastLine) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.substr(0, 5) == "HFDTE" || line.substr(0, 5) == "HPDTE") {
      long days = 0;
      // A later date header replaces the day, even in the middle of the fixes.
      if (headerDate(line, days)) day = days;
      continue;
    }
    if (line.substr(0, 10) == "HFPLTPILOT" || line.substr(0, 10) == "HPPLTPILOT") {
      const size_t colon = line.find(':');
      // The name is everything after the first colon, as written.
      if (colon != std::string_view::npos) track->setTrackName(std::string(line.substr(colon + 1)));
      continue;
    }
    if (line[0] != 'B') continue;
    // B HHMMSS DDMMmmmN DDDMMmmmE V PPPPP GGGGG [extensions]
    long hours, minutes, seconds, pressure, gps;
    double latitude = 0, longitude = 0;
    // A minimal record is 35 places long, for example "B1101355206343N00006198WA0058700558": time
    // at 1, latitude at 7, longitude at 15, validity at 24, pressure altitude at 25 and GPS
    // altitude at 30. The check seconds < 61 lets a leap second through.
    const bool valid = line.size() >= 35 && digits(line, 1, 2, hours) &&
                       digits(line, 3, 2, minutes) && digits(line, 5, 2, seconds) && hours < 24 &&
                       minutes < 60 && seconds < 61 && angle(line, 7, 2, latitude) &&
                       angle(line, 15, 3, longitude) && (line[24] == 'A' || line[24] == 'V') &&
                       altitude(line, 25, pressure) && altitude(line, 30, gps) &&
                       trackread::validPosition(latitude, longitude);
    if (!valid) {
      // A bad last line counts as a cut-off write, not as a malformed record, and is not added to
      // `badLines`.
      if (lastLine) {
        cutOff = true;
      } else {
        if (badLines == 0) firstBadLine = lineNumber;
        ++badLines;
      }
      continue;
    }
    const long timeOfDay = hours * 3600 + minutes * 60 + seconds;
    // A time of day that goes backwards means the flight passed midnight. For example, 86398
    // followed by 2 moves the date to the next day. Equal times do not advance the date, and
    // nothing advances without a known date.
    if (day >= 0 && previousTime >= 0 && timeOfDay < previousTime) ++day;  // past midnight
    previousTime = timeOfDay;
    auto* point = new WayPoint;
    point->setLatitude(latitude);
    point->setLongitude(longitude);
    // A 3D fix (A) has its GPS altitude; a 2D fix (V) only the pressure
    // altitude, which recorders without a barometer leave at 0.
    if (line[24] == 'A') {
      point->setElevation(static_cast<double>(gps));
    } else if (pressure != 0) {
      point->setElevation(static_cast<double>(pressure));
    }
    if (day >= 0) {
      trackread::setPointTime(*point, day * 86400L + timeOfDay);
    } else {
      point->setSecond(timeOfDay);
    }
    track->addWayPoint(point);
  }
  std::string message;
  // Skipped records outrank a cut-off end in the message. Only the first bad line is named,
  // together with the count.
  if (badLines > 0) {
    char what[128];
    std::snprintf(what, sizeof what, _("%zu malformed B records skipped"), badLines);
    message = trackread::readError(kFormat, what, trackread::atLine(firstBadLine));
  } else if (cutOff) {
    message = trackread::readError(kFormat, _("the file is cut off"), trackread::atLine(lineNumber));
  }
  // An empty track gets its own message only when no other message already explains it.
  if (track->getWayPointCount() == 0 && message.empty()) {
    message = trackread::readError(kFormat, _("no B records (fixes)"), "");
  }
  return trackread::finish(std::move(gpx), kFormat, message);
}
