/*
 * Checks the two value parsers on their own: ParseXmlDouble for numbers in element text and
 * attributes, and ParseGpxTime for ISO 8601 times. A number is read only from its leading digits;
 * a leading blank, a plus sign, a hex prefix, text that is not a number or a value out of range
 * gives 0. A time becomes UTC seconds with any zone offset applied, and -1 means malformed. The
 * parameterized cases carry their own printer and test names so that a failure shows the text that
 * failed.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <cstdlib>
#include <ctime>

#include "GpxAnalyzer.h"

// The cases follow std::from_chars rules. "1e400" overflows a double and gives 0, while ".5" is
// accepted as 0.5.
TEST(GpxValues, NumbersReadLikeFromChars) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"155.3", 155.3},  {"155.3m", 155.3}, {" 155.3", 0}, {"+12.5", 0},   {"-0.5", -0.5},
      {"1e2", 100},      {"abc", 0},        {"", 0},       {"1e400", 0},   {"0x10", 0},
      {"48.1351253", 48.1351253},           {".5", 0.5},   {"-", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseXmlDouble(c.text), c.expected) << '"' << c.text << '"';
  // A null pointer gives 0 instead of failing.
  EXPECT_EQ(ParseXmlDouble(nullptr), 0);
  EXPECT_TRUE(std::isnan(ParseXmlDouble("nan")));
  EXPECT_TRUE(std::isinf(ParseXmlDouble("inf")));
}

struct TimeCase {
  const char* text;
  long expected;
};

// googletest prints a failing parameter with this overload, so the message shows the time text
// instead of raw bytes.
void PrintTo(const TimeCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

// Test names from the time texts: letters and digits only.
std::string timeCaseName(const ::testing::TestParamInfo<TimeCase>& info) {
  // The index keeps names unique when texts differ only in punctuation, and gives "" a name at
  // all: case 0 becomes "Case0_20090306T162623Z".
  std::string name = "Case" + std::to_string(info.index) + "_";
  for (const char* p = info.param.text; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

class GpxTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(GpxTime, ReadsUtcSeconds) {
  EXPECT_EQ(ParseGpxTime(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Each offset is subtracted to reach UTC: 10:15:30+02:00, 02:45:30-0530 and 09:30:30.994+01:15 all
// give 08:15:30Z. An offset needs two-digit hours ("+01" passes, "+2" does not) and minutes below
// 60. 2019 has no 29 February, and a "." with no digits after it is refused.
INSTANTIATE_TEST_SUITE_P(
    Iso8601, GpxTime,
    ::testing::Values(
        TimeCase{"2009-03-06T16:26:23Z", 1236356783},
        TimeCase{"2009-03-06T16:26:22Z", 1236356782},
        TimeCase{"1970-01-01T00:00:00Z", 0},
        TimeCase{"2016-02-29T12:00:00Z", 1456747200},
        // fractional seconds of any length are dropped
        TimeCase{"2009-03-06T16:26:23.500Z", 1236356783},
        TimeCase{"2019-05-01T08:15:30.123Z", 1556698530},
        TimeCase{"2019-05-01T08:15:30.123456789Z", 1556698530},
        // zone offsets are applied
        TimeCase{"2019-05-01T10:15:30+02:00", 1556698530},
        TimeCase{"2019-05-01T02:45:30-0530", 1556698530},
        TimeCase{"2019-05-01T09:30:30.994+01:15", 1556698530},
        TimeCase{"2019-05-01T09:15:30+01", 1556698530},
        // no zone designator: UTC
        TimeCase{"2019-05-01T08:15:30", 1556698530},
        TimeCase{"2019-05-01T08:15:30.952", 1556698530},
        // blanks around the text do not matter
        TimeCase{"\n  2019-05-01T08:15:30Z\n", 1556698530},
        // years far from the epoch
        TimeCase{"1234-12-12T08:00:00.123Z", -23196038400},
        TimeCase{"4096-01-01T00:00:00Z", 67090118400},
        // malformed
        TimeCase{"", -1}, TimeCase{"2019-05-01", -1}, TimeCase{"2019-13-01T00:00:00Z", -1},
        TimeCase{"2019-02-29T00:00:00Z", -1}, TimeCase{"2019-05-01T24:00:00Z", -1},
        TimeCase{"2019-05-01T08:61:00Z", -1}, TimeCase{"2019-05-01 08:15:30Z", -1},
        TimeCase{"2019-05-01T08:15:30.Z", -1}, TimeCase{"2019-05-01T08:15:30Zjunk", -1},
        TimeCase{"2019-05-01T08:15:30+2", -1}, TimeCase{"2019-05-01T08:15:30+02:60", -1},
        TimeCase{"invalid", -1}, TimeCase{"19-05-01T08:15:30Z", -1}),
    timeCaseName);

// The result must not depend on the local zone. The European clock changes happen at 01:00 UTC on
// these two Sundays, between the two times of each pair. A conversion through local time would
// therefore put the pairs an hour plus two seconds apart instead of two seconds.
TEST(GpxTime, DaylightSavingChangeNeitherGainsNorLosesAnHour) {
  // Recorded across the spring change in Central Europe: two seconds apart.
  const char* previous = getenv("TZ");
  // A later setenv may overwrite the text that getenv returned, so it is copied first.
  const std::string saved = previous ? previous : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  const long before = ParseGpxTime("2019-03-31T00:59:59Z");
  const long after = ParseGpxTime("2019-03-31T01:00:01Z");
  const long autumnBefore = ParseGpxTime("2019-10-27T00:59:59Z");
  const long autumnAfter = ParseGpxTime("2019-10-27T01:00:01Z");
  // An unset TZ is restored by unsetting it. Setting it to an empty text would select UTC, not the
  // system zone.
  if (previous) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
  EXPECT_EQ(before, 1553993999);
  EXPECT_EQ(after - before, 2);
  EXPECT_EQ(autumnAfter - autumnBefore, 2);
}
