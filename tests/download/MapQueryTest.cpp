// The pure steps of the map download: box, padding and clamping, area
// limit, box text, query, request body, settings and the write callback.
// No server and no network.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DownloadTestSupport.h"
#include "DownloadTestTrack.h"
#include "MapDownload.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

using download_test::makeTrack;
using download_test::expectedQuery;
using download_test::percentDecode;
using download_test::ScopedEnv;

// Ten significant digits so a failing message shows edges that differ at the 1e-9 scale the table
// checks, where the default six digits would hide them.
std::string describe(const MapBox& box) {
  std::ostringstream text;
  text.precision(10);
  text << "south " << box.south << ", west " << box.west << ", north " << box.north
       << ", east " << box.east;
  return text.str();
}

// The trailing return gives "?" for a value outside the three enumerators, which the switch does
// not cover.
const char* checkName(MapBoxCheck check) {
  switch (check) {
    case MapBoxCheck::Accepted: return "accepted";
    case MapBoxCheck::TooLarge: return "too large";
    case MapBoxCheck::Invalid: return "invalid";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// Bounding box of the track

TEST(TrackBoundingBox, NoTrackOrNoPointsGiveNoBox) {
  // Both a null track and a track with no points must yield an empty optional rather than a
  // degenerate box.
  EXPECT_FALSE(trackBoundingBox(nullptr).has_value()) << "a missing track has no box";
  EXPECT_FALSE(trackBoundingBox(makeTrack({}).get()).has_value()) << "an empty track has no box";
}

TEST(TrackBoundingBox, SpansAllPointsWhateverTheirOrder) {
  // The points are unordered on purpose, so south, north, west and east each come from a different
  // point and not from the first or last one.
  const auto track = makeTrack({{47.2, 8.5}, {46.9, 8.9}, {47.4, 8.1}, {47.0, 8.3}});
  const auto box = trackBoundingBox(track.get());
  ASSERT_TRUE(box.has_value());
  EXPECT_DOUBLE_EQ(box->south, 46.9);
  EXPECT_DOUBLE_EQ(box->north, 47.4);
  EXPECT_DOUBLE_EQ(box->west, 8.1);
  EXPECT_DOUBLE_EQ(box->east, 8.9);
}

TEST(TrackBoundingBox, APositionThatIsNotANumberSpoilsTheBox) {
  // Even behind valid points: a quiet min/max would drop it.
  const auto track = makeTrack({{47.0, 8.0}, {NAN, 8.1}, {47.1, 8.2}});
  const auto box = trackBoundingBox(track.get());
  ASSERT_TRUE(box.has_value());
  // The box exists, but the NaN must reach its edges so that padding and the check still mark it
  // Invalid.
  EXPECT_EQ(checkMapBox(padMapBox(*box)), MapBoxCheck::Invalid) << describe(*box);
}

// ---------------------------------------------------------------------------
// Padding, clamping and the area limit, one table

struct BoxCase {
  const char* name;
  // Each pair is fed to makeTrack as one track point.
  std::vector<std::pair<double, double>> points;  // latitude, longitude
  MapBox padded;
  // The area is compared with 1e-9 tolerance; Invalid cases put NAN here because their edges are
  // not meaningful.
  double area;  // square degrees after padding; NAN when not checked
  MapBoxCheck check;
};

// Gives googletest the case name for failure output instead of a byte dump of the struct.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class PaddedBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PaddedBox, PadsClampsAndChecksTheArea) {
  const BoxCase& c = GetParam();
  const auto track = makeTrack(c.points);
  const auto raw = trackBoundingBox(track.get());
  ASSERT_TRUE(raw.has_value());
  const MapBox padded = padMapBox(*raw);
  // The check runs on the padded box, so the limit applies to what would be fetched, not to the
  // raw track extent.
  const MapBoxCheck check = checkMapBox(padded);
  EXPECT_EQ(check, c.check) << "expected " << checkName(c.check) << ", got " << checkName(check)
                            << " for " << describe(padded);
  // An Invalid box has no edges worth comparing, so only its verdict is tested.
  if (c.check == MapBoxCheck::Invalid) return;
  EXPECT_NEAR(padded.south, c.padded.south, 1e-9) << describe(padded);
  EXPECT_NEAR(padded.west, c.padded.west, 1e-9) << describe(padded);
  EXPECT_NEAR(padded.north, c.padded.north, 1e-9) << describe(padded);
  EXPECT_NEAR(padded.east, c.padded.east, 1e-9) << describe(padded);
  if (!std::isnan(c.area)) {
    EXPECT_NEAR(padded.area(), c.area, 1e-9);
  }
}

// Padding is 5 % of the span on each side, at least 0.0005 degrees, then clamped to plus or minus
// 90 and 180; the limit is 0.02 square degrees. For example, FourteenHundredths gives a span of
// 0.14 plus 2 x 0.007, which is 0.154 squared, 0.023716, above the limit. NorthSouthLine pads
// latitude by 0.01 but longitude only by the minimum. NearTheNorthPole gives 89.9998 - 0.0005 =
// 89.9993 to the south, while its north edge clamps to 90.
const BoxCase kBoxCases[] = {
    // One point: 0.0005 on each side, a box of 0.001 x 0.001.
    {"OnePoint", {{47.0, 8.0}}, {46.9995, 7.9995, 47.0005, 8.0005}, 0.000001,
     MapBoxCheck::Accepted},
    // 0.1 x 0.1 grows by 5 % on each side to 0.11 x 0.11 = 0.0121.
    {"TenthDegreeAccepted", {{47.0, 8.0}, {47.1, 8.1}}, {46.995, 7.995, 47.105, 8.105}, 0.0121,
     MapBoxCheck::Accepted},
    // 0.14 x 0.14 grows to 0.154 x 0.154 = 0.023716.
    {"FourteenHundredthsRefused", {{47.0, 8.0}, {47.14, 8.14}}, {46.993, 7.993, 47.147, 8.147},
     0.023716, MapBoxCheck::TooLarge},
    // The minimum padding applies to the flat axis only.
    {"NorthSouthLine", {{47.0, 8.0}, {47.2, 8.0}}, {46.99, 7.9995, 47.21, 8.0005}, 0.22 * 0.001,
     MapBoxCheck::Accepted},
    {"NearTheNorthPole", {{89.9998, 10.0}}, {89.9993, 9.9995, 90.0, 10.0005}, 0.0007 * 0.001,
     MapBoxCheck::Accepted},
    {"AtTheNorthPole", {{90.0, 10.0}}, {89.9995, 9.9995, 90.0, 10.0005}, 0.0005 * 0.001,
     MapBoxCheck::Accepted},
    {"NearTheSouthPole", {{-89.9999, -45.0}}, {-90.0, -45.0005, -89.9994, -44.9995},
     0.0006 * 0.001, MapBoxCheck::Accepted},
    {"DateLineEast", {{10.0, 179.9998}}, {9.9995, 179.9993, 10.0005, 180.0}, 0.001 * 0.0007,
     MapBoxCheck::Accepted},
    {"DateLineWest", {{-10.0, -179.9999}}, {-10.0005, -180.0, -9.9995, -179.9994},
     0.001 * 0.0006, MapBoxCheck::Accepted},
    // Clamping comes before the area test: unclamped, 0.154 x 0.132 =
    // 0.020328 would be refused; clamped at the pole, 0.147 x 0.132 =
    // 0.019404 is fetched.
    {"ClampedAtThePoleBeforeTheAreaTest", {{89.86, 8.0}, {90.0, 8.12}},
     {89.853, 7.994, 90.0, 8.126}, 0.147 * 0.132, MapBoxCheck::Accepted},
    {"ClampedAtTheDateLineBeforeTheAreaTest", {{10.0, 179.86}, {10.12, 180.0}},
     {9.994, 179.853, 10.126, 180.0}, 0.132 * 0.147, MapBoxCheck::Accepted},
    // A track across the date line spans the whole globe in longitude.
    {"AcrossTheDateLine", {{10.0, 179.99}, {10.0, -179.99}}, {9.9995, -180.0, 10.0005, 180.0},
     0.001 * 360.0, MapBoxCheck::TooLarge},
    // Positions no GPS gives: the clamped box would be turned inside out.
    {"LatitudeBeyondThePole", {{95.0, 8.0}}, {}, NAN, MapBoxCheck::Invalid},
    {"LongitudeBeyondTheDateLine", {{10.0, 200.0}}, {}, NAN, MapBoxCheck::Invalid},
    {"LatitudeNotANumber", {{NAN, 8.0}}, {}, NAN, MapBoxCheck::Invalid},
    {"LongitudeInfinite", {{10.0, std::numeric_limits<double>::infinity()}}, {}, NAN,
     MapBoxCheck::Invalid},
};

// The case name becomes the test name suffix, so names must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Boxes, PaddedBox, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive: 1 x 0.02 is exactly 0.02 and passes, while 1 x 0.0201 is refused.
TEST(CheckMapBox, TheLimitItselfIsAccepted) {
  // One degree by 0.02 degrees: the area is the limit to the last bit.
  const MapBox atLimit{0.0, 0.0, 1.0, 0.02};
  EXPECT_EQ(checkMapBox(atLimit), MapBoxCheck::Accepted);
  const MapBox justOver{0.0, 0.0, 1.0, 0.0201};
  EXPECT_EQ(checkMapBox(justOver), MapBoxCheck::TooLarge);
}

// ---------------------------------------------------------------------------
// Box text and query

struct BoxTextCase {
  const char* name;
  MapBox box;
  const char* text;
};

void PrintTo(const BoxTextCase& c, std::ostream* out) { *out << c.name; }

class BoxText : public ::testing::TestWithParam<BoxTextCase> {};

// The text is always south, west, north, east with seven decimals, comma-separated.
TEST_P(BoxText, SouthWestNorthEastWithSevenDecimals) {
  EXPECT_EQ(mapBoxText(GetParam().box), GetParam().text);
}

// Rounded shows rounding at the seventh decimal (1.23456789 to 1.2345679) and that a tiny negative
// value keeps its minus sign as -0.0000000.
const BoxTextCase kBoxTextCases[] = {
    {"Zurich", {46.9995, 7.9995, 47.0005, 8.0005}, "46.9995000,7.9995000,47.0005000,8.0005000"},
    {"Borders", {-90.0, -180.0, 90.0, 180.0}, "-90.0000000,-180.0000000,90.0000000,180.0000000"},
    {"Rounded", {1.23456789, -0.00000004, 0.1, 2.00000005},
     "1.2345679,-0.0000000,0.1000000,2.0000001"},
};

INSTANTIATE_TEST_SUITE_P(Boxes, BoxText, ::testing::ValuesIn(kBoxTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A numpunct facet with a comma as decimal point and a dot grouping every three digits, so
// 1007.9995 would stream as 1.007,9995000 if mapBoxText used the global locale.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(BoxText, IgnoresTheUsersNumberFormat) {
  // std::locale::global returns the locale it replaced, kept here for restoring.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  // The name is copied into a std::string because the pointer setlocale returns may be overwritten
  // by the next setlocale call.
  const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
  // A German C locale where one is installed; the C++ one above always.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // A west of 1007.9995 has four integer digits, so a thousands separator would show up if the
  // formatting picked one up.
  const std::string text = mapBoxText({46.9995, 1007.9995, 47.0005, 8.0005});
  // Both locales are restored before the check, so a failing expectation does not leave the comma
  // format in place for later tests.
  std::setlocale(LC_NUMERIC, previousC.c_str());
  std::locale::global(previous);
  EXPECT_EQ(text, "46.9995000,1007.9995000,47.0005000,8.0005000");
}

TEST(OverpassQuery, AsksForTheMapWaysOfTheBox) {
  const std::string box = "46.9995000,7.9995000,47.0005000,8.0005000";
  EXPECT_EQ(overpassQuery(box), expectedQuery(box));
}

TEST(OverpassQuery, AsksForAreaRelationsLikeAreaWays) {
  // Lakes, forests and parks drawn as multipolygons: every area filter for
  // ways asks for relations too, and the recursion brings their members.
  const std::string query = overpassQuery("1,2,3,4");
  for (const char* filter : {"[natural~", "[landuse~", "[leisure~"}) {
    // Each area filter must appear as a way statement; its position anchors the search for the
    // matching relation statement.
    const size_t way = query.find(std::string("way") + filter);
    ASSERT_NE(way, std::string::npos) << filter;
    // Cuts the filter and box text between "way" and the next semicolon, so the relation must
    // carry the identical statement.
    const std::string statement = query.substr(way + 3, query.find(';', way) - way - 3);
    EXPECT_NE(query.find("rel" + statement + ";"), std::string::npos) << statement;
  }
  // Highway filters are way-only; a rel[highway would pull in route relations.
  EXPECT_EQ(query.find("rel[highway"), std::string::npos) << "no route relations";
  // Every relation statement must precede the recursion "(._;>;)" so their members are fetched
  // too.
  EXPECT_LT(query.rfind("rel["), query.find("(._;>;)"));
}

TEST(OverpassQuery, LeavesOutBuildingsParkingAndBoundaries) {
  const std::string query = overpassQuery("1,2,3,4");
  for (const char* unwanted : {"building", "parking", "boundary"}) {
    EXPECT_EQ(query.find(unwanted), std::string::npos) << unwanted << " is not requested";
  }
}

// ---------------------------------------------------------------------------
// Request body

bool isUnreservedOrEscape(const std::string& text, size_t& i) {
  // Accepts the unreserved characters of percent-encoding, or a complete %XX escape.
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') return true;
  if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
      std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
    // Skips the two hex digits so the caller's ++i lands after the escape.
    i += 2;
    return true;
  }
  return false;
}

TEST(OverpassRequestBody, IsTheQueryAsTheOneFormFieldData) {
  const std::string query = expectedQuery("46.9995000,7.9995000,47.0005000,8.0005000");
  // A null curl handle is passed here, and a body must still be produced.
  const std::optional<std::string> body = overpassRequestBody(nullptr, query);
  ASSERT_TRUE(body.has_value());
  // rfind at position 0 is a starts-with test: the body must begin with "data=".
  ASSERT_EQ(body->rfind("data=", 0), 0u) << *body;
  const std::string value = body->substr(5);
  for (size_t i = 0; i < value.size(); ++i) {
    ASSERT_TRUE(isUnreservedOrEscape(value, i))
        << "character '" << value[i] << "' at " << i << " is not escaped in " << value;
  }
  // Decoding the value must give back the exact query, so escaping loses nothing.
  EXPECT_EQ(percentDecode(value), query);
  // Pins the start of the encoding, so brackets and colons are escaped rather than left literal.
  EXPECT_EQ(value.substr(0, 30), "%5Bout%3Axml%5D%5Btimeout%3A60");
}

TEST(OverpassRequestBody, EscapesFormSeparatorsAndBytesBeyondAscii) {
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);
  // Covers the form separators space, &, = and + plus a two-byte UTF-8 character.
  const std::optional<std::string> body = overpassRequestBody(handle, "a b&c=d+e\xC3\xA9");
  curl_easy_cleanup(handle);
  ASSERT_TRUE(body.has_value());
  // A space becomes %20, not +, and each byte beyond ASCII is escaped on its own.
  EXPECT_EQ(*body, "data=a%20b%26c%3Dd%2Be%C3%A9");
}

// ---------------------------------------------------------------------------
// Temporary file name

struct PartPathCase {
  const char* destination;
  const char* part;
};

void PrintTo(const PartPathCase& c, std::ostream* out) { *out << c.destination; }

class PartPath : public ::testing::TestWithParam<PartPathCase> {};

TEST_P(PartPath, AppendsToTheWholeFileName) {
  // The temporary name appends ".XXXXXX.part" to the whole file name; "/a.b/run" shows that a dot
  // in a directory is not taken for an extension.
  EXPECT_EQ(mapDownloadPartPattern(GetParam().destination).string(), GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PartPath,
    ::testing::Values(PartPathCase{"/tracks/run.osm", "/tracks/run.osm.XXXXXX.part"},
                      PartPathCase{"run.osm", "run.osm.XXXXXX.part"},
                      PartPathCase{"/a.b/run", "/a.b/run.XXXXXX.part"},
                      PartPathCase{"/t/r.v.osm", "/t/r.v.osm.XXXXXX.part"}));

// ---------------------------------------------------------------------------
// Settings from the environment

struct SettingsCase {
  const char* name;
  std::optional<std::string> url;
  std::optional<std::string> timeout;
  const char* expectedUrl;
  long expectedTimeout;
  long expectedConnectTimeout;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, ComeFromTheEnvironment) {
  const SettingsCase& c = GetParam();
  // Sets each variable for this scope; nullopt stands for an unset variable, as the Defaults case
  // shows.
  ScopedEnv url("TRELVANO_OVERPASS_URL", c.url);
  ScopedEnv timeout("TRELVANO_OVERPASS_TIMEOUT", c.timeout);
  const MapDownloadSettings settings = MapDownloadSettings::fromEnvironment();
  EXPECT_EQ(settings.url, c.expectedUrl);
  EXPECT_EQ(settings.timeoutSeconds, c.expectedTimeout);
  EXPECT_EQ(settings.connectTimeoutSeconds, c.expectedConnectTimeout);
  // The answer size cap of 512 MiB stays fixed whatever the environment holds.
  EXPECT_EQ(settings.maxAnswerBytes, 512u * 1024u * 1024u);
}

// An empty URL keeps the default. The connect timeout is 10 seconds but never above the timeout,
// so "2" gives 2 and 2, while "30" gives 30 and 10. A timeout is capped at 3600; zero, negative,
// non-numeric, unit-suffixed or empty text keeps 60.
const SettingsCase kSettingsCases[] = {
    {"Defaults", std::nullopt, std::nullopt, "https://overpass-api.de/api/interpreter", 60, 10},
    {"OwnEndpoint", "http://127.0.0.1:8080/api/interpreter", std::nullopt,
     "http://127.0.0.1:8080/api/interpreter", 60, 10},
    {"EmptyEndpointKeepsTheDefault", "", std::nullopt, "https://overpass-api.de/api/interpreter",
     60, 10},
    {"ShortTimeoutAlsoShortensConnecting", std::nullopt, "2",
     "https://overpass-api.de/api/interpreter", 2, 2},
    {"LowerTimeout", std::nullopt, "30", "https://overpass-api.de/api/interpreter", 30, 10},
    {"RaisedTimeout", std::nullopt, "120", "https://overpass-api.de/api/interpreter", 120, 10},
    {"TimeoutCappedAtAnHour", std::nullopt, "100000", "https://overpass-api.de/api/interpreter",
     3600, 10},
    {"ZeroIgnored", std::nullopt, "0", "https://overpass-api.de/api/interpreter", 60, 10},
    {"NegativeIgnored", std::nullopt, "-5", "https://overpass-api.de/api/interpreter", 60, 10},
    {"WordIgnored", std::nullopt, "soon", "https://overpass-api.de/api/interpreter", 60, 10},
    {"UnitIgnored", std::nullopt, "2s", "https://overpass-api.de/api/interpreter", 60, 10},
    {"EmptyIgnored", std::nullopt, "", "https://overpass-api.de/api/interpreter", 60, 10},
};

INSTANTIATE_TEST_SUITE_P(Environment, Settings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Write callback

TEST(WriteDownloadedMap, WritesEveryByteWhileTheStreamIsGood) {
  std::ostringstream stream;
  DownloadedMapOutput output{stream};
  char first[] = "<osm";
  char second[] = " version";
  // Returns size times count bytes written, as a libcurl write callback must for the transfer to
  // go on.
  EXPECT_EQ(MapDownload::writeDownloadedMap(first, 1, 4, &output), 4u);
  // " version" is passed as 4 items of 2 bytes, giving 8; the total becomes 4 + 8 = 12.
  EXPECT_EQ(MapDownload::writeDownloadedMap(second, 4, 2, &output), 8u) << "size times count";
  EXPECT_EQ(stream.str(), "<osm version");
  EXPECT_EQ(output.written, 12u);
  EXPECT_FALSE(output.overLimit);
}

TEST(WriteDownloadedMap, StopsTheTransferWhenTheStreamFails) {
  std::ostringstream stream;
  // A bad stream makes the callback return 0, which libcurl treats as a write error.
  stream.setstate(std::ios::badbit);
  DownloadedMapOutput output{stream};
  char data[] = "<osm>";
  EXPECT_EQ(MapDownload::writeDownloadedMap(data, 1, 5, &output), 0u);
  // overLimit stays false, so the caller can tell a failed write from an answer that is too large.
  EXPECT_FALSE(output.overLimit) << "a failed stream is no size problem";
}

TEST(WriteDownloadedMap, StopsBeforeTheLimitIsPassed) {
  std::ostringstream stream;
  // A limit of 10 bytes.
  DownloadedMapOutput output{stream, 10};
  char data[] = "0123456789";
  EXPECT_EQ(MapDownload::writeDownloadedMap(data, 1, 6, &output), 6u);
  // 6 + 4 reaches exactly 10, which is still allowed.
  EXPECT_EQ(MapDownload::writeDownloadedMap(data, 1, 4, &output), 4u) << "up to the limit";
  EXPECT_FALSE(output.overLimit);
  // The eleventh byte is refused whole: 0 is returned and overLimit is set.
  EXPECT_EQ(MapDownload::writeDownloadedMap(data, 1, 1, &output), 0u) << "one byte beyond";
  EXPECT_TRUE(output.overLimit);
  // The stream holds "012345" then "0123", and nothing from the refused call.
  EXPECT_EQ(stream.str(), "0123450123") << "nothing beyond the limit reaches the file";
}

TEST(WriteDownloadedMap, RefusesASizeThatOverflows) {
  std::ostringstream stream;
  DownloadedMapOutput output{stream, std::numeric_limits<std::uint64_t>::max()};
  char data[] = "x";
  // huge x 2 is 2^64 for a 64-bit size_t, which wraps to 0; even with an unlimited cap, the call
  // must return 0 and write nothing.
  const size_t huge = std::numeric_limits<size_t>::max() / 2 + 1;
  EXPECT_EQ(MapDownload::writeDownloadedMap(data, huge, 2, &output), 0u);
  EXPECT_EQ(stream.str(), "");
}

}  // namespace
