// Numbers, times and positions as they stand in GPX texts.
#include <charconv>
#include <cstdint>
#include <cstring>

#include "GpxAnalyzer.h"
#include "GpxValueText.h"
#include "TrackReaderSupport.h"
#include "WayPoint.h"
#include "sorvexc.h"

// The position is checked before a WayPoint is allocated, so a rejected element allocates nothing.
// The log line quotes the raw attributes, with an empty string for a missing one.
WayPoint* gpxtext::newPoint(mxml_node_t* element) {
  double latitude, longitude;
  if (!position(element, latitude, longitude)) {
    const char* lat = mxmlElementGetAttr(element, "lat");
    const char* lon = mxmlElementGetAttr(element, "lon");
    sxLog(SX_WARN, "Left out a <%s> without a valid position (lat \"%s\", lon \"%s\")",
          mxmlGetElement(element), lat ? lat : "", lon ? lon : "");
    return nullptr;
  }
  auto* point = new WayPoint();
  point->setLatitude(latitude);
  point->setLongitude(longitude);
  return point;
}

// Null, or text that does not start with a number, yields 0. Text after a number is ignored, so
// "12abc" gives 12. Leading blanks or a "+" make from_chars fail, which also gives 0.
double ParseXmlDouble(const char* text) {
  if (!text) return 0;
  double value = 0;
  const auto result =
      std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
  if (result.ec != std::errc()) return 0;
  return value;
}

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must already lie in 1..12; ParseGpxTime checks that before calling.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads between minDigits and maxDigits decimal digits.
bool readNumber(const char*& p, int minDigits, int maxDigits, int& value) {
  int digits = 0;
  value = 0;
  // Stops after maxDigits even when more digits follow, leaving them for the next expect to
  // reject.
  while (digits < maxDigits && isDigit(*p)) {
    value = value * 10 + (*p - '0');
    ++p;
    ++digits;
  }
  return digits >= minDigits;
}

bool expect(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

}  // namespace

// Returns the time in seconds, counted from day 0 of daysFromCivil and shifted to UTC, or -1 for
// null, malformed or out-of-range text.
long ParseGpxTime(const char* text) {
  if (!text) return -1;
  const char* p = text;
  while (isBlank(*p)) ++p;

  int year, month, day, hour, minute, second;
  if (!readNumber(p, 4, 4, year) || !expect(p, '-') || !readNumber(p, 1, 2, month) ||
      !expect(p, '-') || !readNumber(p, 1, 2, day) || !expect(p, 'T') ||
      !readNumber(p, 1, 2, hour) || !expect(p, ':') || !readNumber(p, 1, 2, minute) ||
      !expect(p, ':') || !readNumber(p, 1, 2, second)) {
    return -1;
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 60) {
    return -1;
  }
  if (*p == '.') {  // fractional seconds: any number of digits, dropped
    ++p;
    if (!isDigit(*p)) return -1;
    while (isDigit(*p)) ++p;
  }

  long offset = 0;  // seconds east of UTC
  if (*p == 'Z') {
    ++p;
  } else if (*p == '+' || *p == '-') {
    const int sign = *p == '-' ? -1 : 1;
    ++p;
    int offsetHours = 0, offsetMinutes = 0;
    if (!readNumber(p, 2, 2, offsetHours) || offsetHours > 23) return -1;
    if (*p == ':') {
      ++p;
      if (!readNumber(p, 2, 2, offsetMinutes)) return -1;
    } else if (isDigit(*p)) {
      if (!readNumber(p, 2, 2, offsetMinutes)) return -1;
    }
    if (offsetMinutes > 59) return -1;
    // For example, -03:30 gives -12600; subtracting it below adds three and a half hours to reach
    // UTC.
    offset = sign * (offsetHours * 3600L + offsetMinutes * 60L);
  }
  while (isBlank(*p)) ++p;
  // Anything left after the zone and trailing blanks makes the whole text invalid.
  if (*p != '\0') return -1;

  return trackread::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600L + minute * 60L + second - offset;
}
