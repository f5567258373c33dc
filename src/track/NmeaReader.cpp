// Reading NMEA 0183 sentences.
#include "NmeaReader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "AppText.h"
#include "TrackReaderSupport.h"

namespace {

constexpr const char* kFormat = "NMEA";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isUpperAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// "$TTSSS," with a two-letter talker and the sentence type.
std::string_view sentenceType(std::string_view line) {
  if (line.size() < 7 || line[0] != '$' || line[6] != ',') return {};
  for (size_t i = 1; i < 6; ++i) {
    if (!isUpperAlnum(line[i])) return {};
  }
  return line.substr(3, 3);
}

std::vector<std::string_view> splitFields(std::string_view body) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = body.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(body.substr(start));
      return fields;
    }
    fields.push_back(body.substr(start, comma - start));
    start = comma + 1;
  }
}

bool parseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  return parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value);
}

bool parseDigits(std::string_view text, int& value) {
  value = 0;
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// "ddmm.mmmm" with its hemisphere letter to degrees.
bool parseAngle(std::string_view text, std::string_view hemisphere, double limit,
                double& degrees) {
  double raw = 0;
  if (!parseDouble(text, raw) || raw < 0 || hemisphere.size() != 1) return false;
  const double whole = std::floor(raw / 100.0);
  const double minutes = raw - whole * 100.0;
  if (minutes >= 60.0) return false;
  degrees = whole + minutes / 60.0;
  if (degrees > limit) return false;
  switch (hemisphere[0]) {
    case 'N':
    case 'E':
      return true;
    case 'S':
    case 'W':
      degrees = -degrees;
      return true;
    default:
      return false;
  }
}

// "hhmmss" or "hhmmss.sss" to seconds of the day (the fraction dropped).
bool parseTimeOfDay(std::string_view text, long& seconds) {
  int hours, minutes, secs;
  if (text.size() < 6 || !parseDigits(text.substr(0, 2), hours) ||
      !parseDigits(text.substr(2, 2), minutes) || !parseDigits(text.substr(4, 2), secs)) {
    return false;
  }
  if (text.size() > 6 && text[6] != '.') return false;
  if (hours > 23 || minutes > 59 || secs > 60) return false;
  seconds = hours * 3600L + minutes * 60L + secs;
  return true;
}

// "ddmmyy" to days since 1970-01-01; years 80..99 are 1980..1999.
bool parseDate(std::string_view text, long& days) {
  int day, month, year;
  if (text.size() != 6 || !parseDigits(text.substr(0, 2), day) ||
      !parseDigits(text.substr(2, 2), month) || !parseDigits(text.substr(4, 2), year)) {
    return false;
  }
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  year += year >= 80 ? 1900 : 2000;
  days = trackread::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return true;
}

// One moment of the receiver, from one or more sentences.
struct Fix {
  std::string_view timeField;  // as written, to tell moments apart
  long timeOfDay = -1;
  long day = -1;  // days since 1970-01-01, from RMC
  double latitude = 0, longitude = 0;
  bool hasPosition = false;
  bool hasElevation = false;
  double elevation = 0;
};

class NmeaParser {
 public:
  NmeaParser(const char* data, size_t size) : mText(data, size) {}

  TrackReadResult run() {
    size_t lineNumber = 0;
    size_t start = 0;
    bool cutOff = false;
    while (start < mText.size()) {
      size_t end = mText.find('\n', start);
      const bool lastLine = end == std::string_view::npos;
      if (lastLine) end = mText.size();
      std::string_view line = mText.substr(start, end - start);
      start = end + 1;
      ++lineNumber;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
      if (line.empty() || line[0] != '$') continue;
      // A last line without its line end and without a checksum is taken
      // for a sentence cut off while it was written.
      const bool unterminated = lastLine && line.find('*') == std::string_view::npos;
      if (unterminated || !verifyChecksum(line)) {
        // A last line without its end is most likely a log cut off while it
        // was written.
        if (lastLine) {
          cutOff = true;
        } else {
          if (mBadLines == 0) mFirstBadLine = lineNumber;
          ++mBadLines;
        }
        continue;
      }
      readSentence(line);
    }
    return makeDocument(cutOff, lineNumber);
  }

 private:
  // Checks "*hh" against the XOR of the characters between "$" and "*";
  // strips it from the line. A sentence without a checksum is taken as it
  // stands.
  static bool verifyChecksum(std::string_view& line) {
    const size_t star = line.rfind('*');
    if (star == std::string_view::npos) return sentenceType(line).size() == 3;
    if (line.size() != star + 3) return false;
    const int high = hexDigit(line[star + 1]);
    const int low = hexDigit(line[star + 2]);
    if (high < 0 || low < 0) return false;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    line = line.substr(0, star);
    return sum == static_cast<unsigned>(high * 16 + low);
  }

  void readSentence(std::string_view line) {
    const std::string_view type = sentenceType(line);
    if (type != "GGA" && type != "RMC") return;
    const std::vector<std::string_view> fields = splitFields(line.substr(7));
    Fix fix;
    if (type == "GGA") {
      // time, lat, N/S, lon, E/W, quality, satellites, hdop, altitude, M, ...
      if (fields.size() < 10) return;
      fix.timeField = fields[0];
      fix.hasPosition = parseAngle(fields[1], fields[2], 90, fix.latitude) &&
                        parseAngle(fields[3], fields[4], 180, fix.longitude);
      fix.hasElevation = parseDouble(fields[8], fix.elevation);
    } else {
      // time, status, lat, N/S, lon, E/W, speed, course, date, ...
      if (fields.size() < 9) return;
      fix.timeField = fields[0];
      fix.hasPosition = parseAngle(fields[2], fields[3], 90, fix.latitude) &&
                        parseAngle(fields[4], fields[5], 180, fix.longitude);
      long day = 0;
      if (parseDate(fields[8], day)) fix.day = day;
    }
    if (!parseTimeOfDay(fix.timeField, fix.timeOfDay)) {
      fix.timeOfDay = -1;
      fix.timeField = std::string_view();
    }
    merge(fix);
  }

  // A sentence of the same moment as the last fix adds to it; any other
  // starts a new one.
  void merge(const Fix& fix) {
    if (!mFixes.empty() && !fix.timeField.empty() && mFixes.back().timeField == fix.timeField) {
      Fix& last = mFixes.back();
      if (!last.hasPosition && fix.hasPosition) {
        last.hasPosition = true;
        last.latitude = fix.latitude;
        last.longitude = fix.longitude;
      }
      if (!last.hasElevation && fix.hasElevation) {
        last.hasElevation = true;
        last.elevation = fix.elevation;
      }
      if (last.day < 0) last.day = fix.day;
      return;
    }
    mFixes.push_back(fix);
  }

  TrackReadResult makeDocument(bool cutOff, size_t lineCount) {
    auto gpx = std::make_unique<Gpx>();
    auto* track = new Track;
    gpx->addTrack(track);
    // The date of a fix without one: the last date seen, a day later after
    // each midnight; before the first RMC date, the first one seen anywhere.
    long day = -1;
    for (const Fix& fix : mFixes) {
      if (fix.day >= 0) {
        day = fix.day;
        break;
      }
    }
    long previousTime = -1;
    for (const Fix& fix : mFixes) {
      if (fix.day >= 0) {
        day = fix.day;
      } else if (day >= 0 && fix.timeOfDay >= 0 && previousTime >= 0 &&
                 fix.timeOfDay < previousTime) {
        ++day;
      }
      if (fix.timeOfDay >= 0) previousTime = fix.timeOfDay;
      if (!fix.hasPosition) continue;
      auto* point = new WayPoint;
      point->setLatitude(fix.latitude);
      point->setLongitude(fix.longitude);
      if (fix.hasElevation) point->setElevation(fix.elevation);
      if (fix.timeOfDay >= 0) {
        if (day >= 0) {
          trackread::setPointTime(*point, day * 86400L + fix.timeOfDay);
        } else {
          point->setSecond(fix.timeOfDay);
        }
      }
      track->addWayPoint(point);
    }
    std::string message;
    if (mBadLines > 0) {
      char what[128];
      std::snprintf(what, sizeof what, _("%zu sentences with a wrong checksum skipped"),
                    mBadLines);
      message = trackread::readError(kFormat, what, trackread::atLine(mFirstBadLine));
    } else if (cutOff) {
      message = trackread::readError(kFormat, _("the file is cut off"),
                                     trackread::atLine(lineCount));
    }
    if (track->getWayPointCount() == 0 && message.empty()) {
      message = trackread::readError(kFormat, _("no GGA or RMC sentence with a position"), "");
    }
    return trackread::finish(std::move(gpx), kFormat, message);
  }

  std::string_view mText;
  std::vector<Fix> mFixes;
  size_t mBadLines = 0;
  size_t mFirstBadLine = 0;
};

}  // namespace

bool LooksLikeNmea(const char* data, size_t size) {
  std::string_view text(data, size);
  size_t start = 0;
  for (int line = 0; line < 20 && start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view type = sentenceType(text.substr(start, end - start));
    if (type == "GGA" || type == "RMC") return true;
    start = end + 1;
  }
  return false;
}

TrackReadResult ReadNmeaBuffer(const char* data, size_t size) {
  return NmeaParser(data, size).run();
}
