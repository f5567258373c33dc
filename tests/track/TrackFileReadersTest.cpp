// The readers of TCX, FIT, KML, IGC, GeoJSON and NMEA files, and the
// choice among them by content: what each reads into the model, and what
// each does with damaged input.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include <string>
#include <vector>

#include "FitFileBuilder.h"
#include "FitReader.h"
#include "GeoJsonReader.h"
#include "IgcReader.h"
#include "KmlReader.h"
#include "NmeaReader.h"
#include "TcxReader.h"
#include "Track.h"
#include "TrackFileReader.h"
#include "WayPoint.h"

namespace {

constexpr long kMay1st2024 = 1714521600;  // 2024-05-01T00:00:00Z

// Copies raw bytes into a std::string, the form in which readTrackBuffer and the cases take their
// input; embedded zero bytes are kept.
std::string bytesOf(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// Dereferences the document, track and point without checks, so it belongs after an assertion on
// the counts.
const WayPoint& pointAt(const TrackReadResult& result, long track, long index) {
  return *result.gpx->getTrack(track)->getWayPoint(index);
}

// Gives -1 when the read produced no document, a count no case expects, so a refused read fails
// the comparison instead of dereferencing null.
long pointsIn(const TrackReadResult& result, long track) {
  return result.gpx ? result.gpx->getTrack(track)->getWayPointCount() : -1;
}

// --- Choosing the reader ---------------------------------------------------

struct DetectCase {
  // Shown in failure messages and, with non-alphanumerics replaced, used as the test name.
  const char* name;
  std::string bytes;
  TrackFileFormat format;
};

class TrackFileDetection : public ::testing::TestWithParam<DetectCase> {};

// DetectTrackFileFormat sees only the bytes and their length; the second call just names the wrong
// guess in the failure message.
TEST_P(TrackFileDetection, ChoosesTheReaderByContent) {
  const DetectCase& c = GetParam();
  EXPECT_EQ(DetectTrackFileFormat(c.bytes.data(), c.bytes.size()), c.format)
      << c.name << ": detected " << TrackFileFormatName(DetectTrackFileFormat(c.bytes.data(), c.bytes.size()));
}

// One definition and one record, built by FitFileBuilder so its header and checksums are
// consistent.
FitFileBuilder smallFit() {
  FitFileBuilder fit;
  fit.define(0, 20, FitFileBuilder::recordFields());
  fit.data(0, fit.record(kMay1st2024, 49.9, 11.5, 350));
  return fit;
}

// The cases find formats past a byte order mark, an XML comment and a DOCTYPE, behind a namespace
// prefix, after leading spaces, and for NMEA after a first line that is no sentence; the OSM map
// gets a format of its own rather than Unknown, while XML with another root, plain text and an
// empty buffer are Unknown.
INSTANTIATE_TEST_SUITE_P(
    Contents, TrackFileDetection,
    ::testing::Values(
        DetectCase{"gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"></gpx>", TrackFileFormat::Gpx},
        DetectCase{"gpx after byte order mark and comment",
                   "\xEF\xBB\xBF<!-- exported --><!DOCTYPE x><gpx/>", TrackFileFormat::Gpx},
        DetectCase{"gpx with a prefix", "<g:gpx xmlns:g=\"x\"/>", TrackFileFormat::Gpx},
        DetectCase{"tcx", "<?xml version=\"1.0\"?>\r\n<TrainingCenterDatabase xmlns=\"x\">",
                   TrackFileFormat::Tcx},
        DetectCase{"kml", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">",
                   TrackFileFormat::Kml},
        DetectCase{"osm map", "<?xml version='1.0'?>\n<osm version=\"0.6\">", TrackFileFormat::Osm},
        DetectCase{"geojson", "  {\"type\": \"FeatureCollection\"}", TrackFileFormat::GeoJson},
        DetectCase{"igc", "AXXXABC flight\r\nHFDTE010524\r\nB1200004900000N01130000EA0035000350\r\n",
                   TrackFileFormat::Igc},
        DetectCase{"nmea after a line of its own",
                   "logger v2\n$GPGGA,120000,4900.000,N,01130.000,E,1,08,0.9,350.0,M,,M,,*52\n",
                   TrackFileFormat::Nmea},
        DetectCase{"fit", bytesOf(smallFit().bytes()), TrackFileFormat::Fit},
        DetectCase{"other xml", "<?xml version=\"1.0\"?><html><body/></html>", TrackFileFormat::Unknown},
        DetectCase{"plain text", "hello world\n", TrackFileFormat::Unknown},
        DetectCase{"empty", "", TrackFileFormat::Unknown}),
    [](const ::testing::TestParamInfo<DetectCase>& info) {
      // gtest accepts only letters, digits and underscores in parameter names, so every other
      // character of the case name becomes an underscore.
      std::string name = info.param.name;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(TrackFileReader, UnknownContentNamesTheSupportedFormats) {
  // Content no reader recognises is refused, and the message names every format that can be read.
  const TrackReadResult result = readTrackBuffer("just some words\nand more\n");
  EXPECT_FALSE(result.ok());
  for (const char* format : {"GPX", "TCX", "FIT", "KML", "IGC", "GeoJSON", "NMEA"}) {
    EXPECT_NE(result.message.find(format), std::string::npos) << result.message;
  }
  const TrackReadResult html = readTrackBuffer("<html><body/></html>");
  // For XML with an unknown root the message quotes the tag that was found.
  EXPECT_NE(html.message.find("<html>"), std::string::npos) << html.message;
}

TEST(TrackFileReader, AMapIsNoTrackAndAMissingFileSaysSo) {
  // A map file is detected and refused with a message that names it, rather than falling through
  // to unknown content.
  const TrackReadResult map = readTrackBuffer("<osm version=\"0.6\"><node id=\"1\"/></osm>");
  EXPECT_FALSE(map.ok());
  EXPECT_NE(map.message.find("OpenStreetMap"), std::string::npos) << map.message;
  const TrackReadResult missing = loadTrackFile("/nonexistent/folder/ride.fit");
  EXPECT_FALSE(missing.ok());
  // A missing file is refused with the system's text for the error.
  EXPECT_NE(missing.message.find("No such file"), std::string::npos) << missing.message;
}

// --- FIT -------------------------------------------------------------------

TEST(FitReader, ReadsPositionTimeHeightAndSensors) {
  FitFileBuilder fit;
  fit.define(0, 0, {{0, 1, 0x00}});  // file id: passed over
  fit.data(0, {4});
  // The record arguments after time, latitude, longitude and height are heart rate, cadence, power
  // and temperature, as the checks on the first point show.
  fit.define(1, 20, FitFileBuilder::recordFields());
  fit.data(1, fit.record(kMay1st2024 + 10, 49.946123, 11.578456, 352.4, 121, 84, 240, -3));
  std::vector<uint64_t> enhanced = fit.record(kMay1st2024 + 11, -33.5, -70.25, 100.0);
  enhanced[8] = FitFileBuilder::altitude(4321.6);  // enhanced altitude wins over altitude
  fit.data(1, enhanced);
  const TrackReadResult result = ReadFitBuffer(fit.bytes().data(), fit.bytes().size());
  ASSERT_TRUE(result.ok()) << result.message;
  // The skipped file-id message does not count as damage: the message stays empty.
  EXPECT_TRUE(result.message.empty()) << result.message;
  ASSERT_EQ(pointsIn(result, 0), 2);
  const WayPoint& first = pointAt(result, 0, 0);
  EXPECT_NEAR(first.getLatitude(), 49.946123, 1e-7);
  EXPECT_NEAR(first.getLongitude(), 11.578456, 1e-7);
  EXPECT_NEAR(first.getElevation(), 352.4, 0.1);
  EXPECT_EQ(first.getSecond(), kMay1st2024 + 10);
  EXPECT_EQ(first.getTime(), "2024-05-01T00:00:10Z");
  EXPECT_EQ(first.getHeartRate(), 121);
  EXPECT_EQ(first.getCadence(), 84);
  EXPECT_EQ(first.getPower(), 240);
  EXPECT_EQ(first.getTemperature(), -3);
  const WayPoint& second = pointAt(result, 0, 1);
  EXPECT_NEAR(second.getLatitude(), -33.5, 1e-7);
  EXPECT_NEAR(second.getLongitude(), -70.25, 1e-7);
  // 4321.6 m here, not the 100 m passed as altitude.
  EXPECT_NEAR(second.getElevation(), 4321.6, 0.1);
  // The second record sets no sensor values, and they must come out absent rather than zero.
  EXPECT_FALSE(second.hasHeartRate());
  EXPECT_FALSE(second.hasCadence());
  EXPECT_FALSE(second.hasPower());
  EXPECT_FALSE(second.hasTemperature());
}

TEST(FitReader, CompressedTimestampsCountOnFromTheLastFullOne) {
  FitFileBuilder fit;
  fit.define(0, 20, FitFileBuilder::recordFields());
  // Low five bits 30: offsets 31 and then 2 (past the 32-second wrap).
  const long base = kMay1st2024 + 30 - (FitFileBuilder::fitTime(kMay1st2024 + 30) & 0x1F) + 30;
  fit.data(0, fit.record(base, 49.0, 11.0, 300));
  // Local type 1 holds latitude and longitude only; the time of each of its records comes from the
  // compressed header.
  fit.define(1, 20, {{0, 4, 0x85}, {1, 4, 0x85}});
  // A compressed header carries just the low five bits of the time: here 31, one second after
  // base.
  fit.compressed(1, static_cast<int>((FitFileBuilder::fitTime(base) + 1) & 0x1F),
                 {FitFileBuilder::semicircles(49.001), FitFileBuilder::semicircles(11.001)});
  // Low bits 2 are below the previous 31, so the reader counts on over the 32-second wrap: 2 - 31
  // + 32 = 3 seconds, base + 4 in all.
  fit.compressed(1, static_cast<int>((FitFileBuilder::fitTime(base) + 4) & 0x1F),
                 {FitFileBuilder::semicircles(49.002), FitFileBuilder::semicircles(11.002)});
  const auto bytes = fit.bytes();
  const TrackReadResult result = ReadFitBuffer(bytes.data(), bytes.size());
  ASSERT_EQ(pointsIn(result, 0), 3) << result.message;
  EXPECT_EQ(pointAt(result, 0, 1).getSecond(), base + 1);
  EXPECT_EQ(pointAt(result, 0, 2).getSecond(), base + 4);
  EXPECT_NEAR(pointAt(result, 0, 2).getLatitude(), 49.002, 1e-7);
}

TEST(FitReader, SkipsDeveloperFieldsAndReadsBigEndianAndChainedFiles) {
  FitFileBuilder little;
  // A time in field 253, then latitude and longitude, plus developer fields of 3 and 1 bytes; the
  // reader must step over those four bytes by their declared sizes.
  little.define(0, 20, {{253, 4, 0x86}, {0, 4, 0x85}, {1, 4, 0x85}}, {{0, 3, 0}, {1, 1, 0}});
  little.data(0, {FitFileBuilder::fitTime(kMay1st2024), FitFileBuilder::semicircles(10.0),
                  FitFileBuilder::semicircles(20.0)},
              {0xAA, 0xBB, 0xCC, 0xDD});
  little.data(0, {FitFileBuilder::fitTime(kMay1st2024 + 1), FitFileBuilder::semicircles(10.5),
                  FitFileBuilder::semicircles(20.5)},
              {0x00, 0x14, 0x00, 0x40});  // bytes that would read as headers
  // A second file, big-endian as the test name says, to be appended right after the first; reading
  // must go on from its header with the other byte order.
  FitFileBuilder big(12, true);
  big.define(3, 20, FitFileBuilder::recordFields());
  big.data(3, big.record(kMay1st2024 + 2, -10.25, 130.75, 12.0, 99));
  std::vector<uint8_t> bytes = little.bytes();
  const std::vector<uint8_t> second = big.bytes();
  // The two files in one buffer still give a single track of three points.
  bytes.insert(bytes.end(), second.begin(), second.end());
  const TrackReadResult result = ReadFitBuffer(bytes.data(), bytes.size());
  ASSERT_EQ(pointsIn(result, 0), 3) << result.message;
  EXPECT_TRUE(result.message.empty()) << result.message;
  EXPECT_NEAR(pointAt(result, 0, 1).getLongitude(), 20.5, 1e-7);
  EXPECT_NEAR(pointAt(result, 0, 2).getLatitude(), -10.25, 1e-7);
  EXPECT_NEAR(pointAt(result, 0, 2).getLongitude(), 130.75, 1e-7);
  EXPECT_NEAR(pointAt(result, 0, 2).getElevation(), 12.0, 0.1);
  EXPECT_EQ(pointAt(result, 0, 2).getHeartRate(), 99);
  EXPECT_EQ(pointAt(result, 0, 2).getSecond(), kMay1st2024 + 2);
}

TEST(FitReader, RecordsWithoutPositionAreNoPoints) {
  FitFileBuilder fit;
  fit.define(0, 20, FitFileBuilder::recordFields());
  std::vector<uint64_t> indoor = fit.record(kMay1st2024, 0, 0, 300, 130);
  // Overwriting both position slots leaves the record without a position: it keeps its height and
  // heart rate but becomes no point.
  indoor[1] = indoor[2] = 0x7FFFFFFF;
  fit.data(0, indoor);
  fit.data(0, fit.record(kMay1st2024 + 1, 1.0, 2.0, 300));
  const auto bytes = fit.bytes();
  const TrackReadResult result = ReadFitBuffer(bytes.data(), bytes.size());
  ASSERT_EQ(pointsIn(result, 0), 1);
  EXPECT_NEAR(pointAt(result, 0, 0).getLatitude(), 1.0, 1e-7);
}

// Three records one second and 0.001 degree apart. The damage cases flip or cut these bytes and
// call this more than once, so each call must give the same bytes.
std::vector<uint8_t> threeRecordFit() {
  FitFileBuilder fit;
  fit.define(0, 20, FitFileBuilder::recordFields());
  for (int i = 0; i < 3; ++i) fit.data(0, fit.record(kMay1st2024 + i, 49 + i * 0.001, 11, 300));
  return fit.bytes();
}

// Appends the NMEA checksum: the XOR of every byte of the body, in two upper-case hex digits after
// *, then CR LF. For a body of AB, 0x41 ^ 0x42 = 0x03 gives *03. The longest tail, *FF plus CR LF
// and the terminator, takes 6 of the 8 bytes.
std::string sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// --- Damaged input, all readers ----------------------------------------------

struct DamageCase {
  // Used unchanged as the test name, so it may only hold letters, digits and underscores.
  const char* name;
  std::string bytes;
  long pointsKept;             // -1: rejected
  std::vector<const char*> says;  // parts of the message
};

class DamagedTrackFile : public ::testing::TestWithParam<DamageCase> {};

// Every damaged input must give a message holding each expected fragment; a case with pointsKept
// -1 must be refused, any other read must succeed and keep exactly the points that were complete
// before the damage.
TEST_P(DamagedTrackFile, SaysWhatAndWhereAndKeepsTheCompletePoints) {
  const DamageCase& c = GetParam();
  const TrackReadResult result = readTrackBuffer(c.bytes);
  EXPECT_FALSE(result.message.empty()) << c.name;
  for (const char* part : c.says) {
    EXPECT_NE(result.message.find(part), std::string::npos)
        << c.name << ": \"" << result.message << "\" lacks \"" << part << "\"";
  }
  if (c.pointsKept < 0) {
    EXPECT_FALSE(result.ok()) << c.name << " should be rejected";
  } else {
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message;
    EXPECT_EQ(pointsIn(result, 0), c.pointsKept) << c.name;
  }
}

// The bytes with one of them changed.
std::string flipped(std::vector<uint8_t> bytes, size_t at) {
  // XOR with a nonzero constant always changes the byte, and at() throws if the position lies past
  // the end, so a wrong offset fails the case loudly.
  bytes.at(at) ^= 0x5A;
  return bytesOf(bytes);
}

// substr stops at the end, so a keep past the end returns the whole text.
std::string cut(const std::string& text, size_t keep) { return text.substr(0, keep); }

// Like the GeoJSON, KML, NMEA and IGC texts below, three points near 49.1, 11.1 / 49.2, 11.2 /
// 49.3, 11.3, so every damage case can name which points survive; cuts are placed by searching for
// text, not by fixed offsets.
const std::string kTcx =
    "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase><Activities><Activity Sport=\"Biking\">\n"
    "<Id>2024-05-01T08:00:00Z</Id><Lap><Track>\n"
    "<Trackpoint><Time>2024-05-01T08:00:00Z</Time><Position><LatitudeDegrees>49.1</LatitudeDegrees>"
    "<LongitudeDegrees>11.1</LongitudeDegrees></Position></Trackpoint>\n"
    "<Trackpoint><Time>2024-05-01T08:00:01Z</Time><Position><LatitudeDegrees>49.2</LatitudeDegrees>"
    "<LongitudeDegrees>11.2</LongitudeDegrees></Position></Trackpoint>\n"
    "<Trackpoint><Time>2024-05-01T08:00:02Z</Time><Position><LatitudeDegrees>49.3</LatitudeDegrees>"
    "<LongitudeDegrees>11.3</LongitudeDegrees></Position></Trackpoint>\n"
    "</Track></Lap></Activity></Activities></TrainingCenterDatabase>\n";

const std::string kGeoJson =
    "{\"type\":\"Feature\",\"properties\":{\"name\":\"ride\"},\"geometry\":{\"type\":\"LineString\","
    "\"coordinates\":[[11.1,49.1,300.5],[11.2,49.2,301.5],[11.3,49.3,302.5]]}}";

const std::string kKml =
    "<?xml version=\"1.0\"?>\n<kml><Document><Placemark><name>p</name><LineString>\n"
    "<coordinates>11.1,49.1,300 11.2,49.2,301\n11.3,49.3,302</coordinates>\n"
    "</LineString></Placemark></Document></kml>\n";

// Each sentence comes from sentence(), so its checksum fits; the damage case changes a digit in
// the second without updating the checksum.
const std::string kNmea = sentence("GPGGA,080000,4906.000,N,01106.000,E,1,08,0.9,300.0,M,0.0,M,,") +
                          sentence("GPGGA,080001,4912.000,N,01112.000,E,1,08,0.9,301.0,M,0.0,M,,") +
                          sentence("GPGGA,080002,4918.000,N,01118.000,E,1,08,0.9,302.0,M,0.0,M,,");

const std::string kIgc =
    "AXXX001\nHFDTE010524\n"
    "B0800004906000N01106000EA0030000300\n"
    "B0800014912000N01112000EA0030100301\n"
    "B0800024918000N01118000EA0030200302\n";

// Replaces the first occurrence only; the text must be there, since replace throws out_of_range
// for the npos that a failed find returns.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Flipping byte 40 breaks only the file checksum and byte 12 the header's own, as the case names
// say; the third-record cut drops the 2-byte file checksum and 10 record bytes. The GeoJSON cut
// keeps the 30 of the last height, the NMEA and IGC cuts end inside the last line, and the
// mismatched TCX tag comes after all three points, which are kept.
INSTANTIATE_TEST_SUITE_P(
    Readers, DamagedTrackFile,
    ::testing::Values(
        DamageCase{"fit_wrong_file_crc", flipped(threeRecordFit(), 40), -1, {"FIT", "checksum"}},
        DamageCase{"fit_wrong_header_crc", flipped(threeRecordFit(), 12), -1,
                   {"FIT", "header", "byte 12"}},
        DamageCase{"fit_cut_inside_the_third_record",
                   cut(bytesOf(threeRecordFit()), threeRecordFit().size() - 2 - 10), 2,
                   {"FIT", "cut off"}},
        DamageCase{"fit_cut_inside_the_header", cut(bytesOf(threeRecordFit()), 10), -1, {}},
        DamageCase{"tcx_cut_inside_the_third_point", cut(kTcx, kTcx.find("49.3")), 2,
                   {"TCX", "damaged"}},
        DamageCase{"tcx_mismatched_tag", replaced(kTcx, "</Lap>", "</Lapp>"), 3, {"TCX", "line"}},
        DamageCase{"kml_cut_inside_the_coordinates", cut(kKml, kKml.find("11.3,49.3")), 2,
                   {"KML", "damaged"}},
        DamageCase{"geojson_cut_inside_a_height", cut(kGeoJson, kGeoJson.find("302.5") + 2), 2,
                   {"GeoJSON", "byte"}},
        DamageCase{"geojson_cut_after_two_points", cut(kGeoJson, kGeoJson.find(",[11.3")), 2,
                   {"GeoJSON", "damaged"}},
        DamageCase{"nmea_wrong_checksum_in_line_2", replaced(kNmea, "4912.000", "4912.010"), 2,
                   {"NMEA", "checksum", "line 2"}},
        DamageCase{"nmea_cut_inside_the_last_sentence", cut(kNmea, kNmea.size() - 12), 2,
                   {"NMEA", "cut off"}},
        DamageCase{"igc_malformed_fix_in_line_4", replaced(kIgc, "B0800014912000N", "B08000149X2000N"), 2,
                   {"IGC", "line 4"}},
        DamageCase{"igc_cut_inside_the_last_fix", cut(kIgc, kIgc.size() - 8), 2, {"IGC", "cut off"}},
        DamageCase{"empty_file", "", -1, {"empty"}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Local type 5 has no definition, so its data cannot be sized: reading stops there, keeping the
// first point, dropping the third, and the read still succeeds with a message.
TEST(FitReader, DataWithoutDefinitionStopsWithAMessage) {
  FitFileBuilder fit;
  fit.define(0, 20, FitFileBuilder::recordFields());
  fit.data(0, fit.record(kMay1st2024, 49, 11, 300));
  fit.data(5, {});  // local type 5 was never defined
  fit.data(0, fit.record(kMay1st2024 + 1, 49.1, 11, 300));
  const auto bytes = fit.bytes();
  const TrackReadResult result = ReadFitBuffer(bytes.data(), bytes.size());
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(pointsIn(result, 0), 1);
  EXPECT_NE(result.message.find("no definition"), std::string::npos) << result.message;
}

// --- NMEA ------------------------------------------------------------------

TEST(NmeaReader, JoinsTheSentencesOfOneMomentAndCarriesTheDateOverMidnight) {
  // The RMC and GGA at 23:59:59 describe one moment and make one point, the RMC adding the date;
  // the GNGGA at 00:00:01.50 has no date and takes the following day, its half second dropped; the
  // GSV sentence has no position; the final RMC is its own point without height.
  const std::string text =
      sentence("GPRMC,235959.00,A,3351.500,S,15112.250,E,0.0,0.0,311224,,") +
      sentence("GPGGA,235959.00,3351.500,S,15112.250,E,1,08,0.9,58.3,M,0.0,M,,") +
      sentence("GNGGA,000001.50,3351.600,S,15112.350,E,1,08,0.9,59.1,M,0.0,M,,") +
      sentence("GPGSV,3,1,11,03,03,111,00") +
      sentence("GNRMC,000002.00,A,4000.000,N,00330.000,W,0.0,0.0,010125,,");
  const TrackReadResult result = ReadNmeaBuffer(text.data(), text.size());
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(result.message.empty()) << result.message;
  ASSERT_EQ(pointsIn(result, 0), 3);
  const WayPoint& first = pointAt(result, 0, 0);
  // ddmm.mmm: 3351.500 S is -(33 + 51.5 / 60) degrees, and east or west sets the sign of the
  // longitude.
  EXPECT_NEAR(first.getLatitude(), -(33 + 51.5 / 60), 1e-9);
  EXPECT_NEAR(first.getLongitude(), 151 + 12.25 / 60, 1e-9);
  EXPECT_DOUBLE_EQ(first.getElevation(), 58.3);
  EXPECT_EQ(first.getTime(), "2024-12-31T23:59:59Z");
  // The GGA after midnight has no date of its own: the next day.
  EXPECT_EQ(pointAt(result, 0, 1).getTime(), "2025-01-01T00:00:01Z");
  EXPECT_EQ(pointAt(result, 0, 1).getSecond() - first.getSecond(), 2);
  EXPECT_NEAR(pointAt(result, 0, 2).getLongitude(), -3.5, 1e-9);
  EXPECT_FALSE(pointAt(result, 0, 2).hasElevation());
}

TEST(NmeaReader, WithoutDateTheTimesOfDayStillCount) {
  // With no RMC there is no date, so times stay empty, but seconds still follow the time of day:
  // 10:15:10 - 10:15:00 = 10 s. The third GGA has fix quality 0 and an empty position, so it gives
  // no point.
  const std::string text = sentence("GPGGA,101500,4900.000,N,01100.000,E,1,08,0.9,300.0,M,,M,,") +
                           sentence("GPGGA,101510,4900.100,N,01100.000,E,1,08,0.9,301.0,M,,M,,") +
                           sentence("GPGGA,101520,,,,,0,00,,,M,,M,,");  // no fix yet
  const TrackReadResult result = ReadNmeaBuffer(text.data(), text.size());
  ASSERT_EQ(pointsIn(result, 0), 2);
  EXPECT_EQ(pointAt(result, 0, 1).getSecond() - pointAt(result, 0, 0).getSecond(), 10);
  EXPECT_TRUE(pointAt(result, 0, 0).getTime().empty());
}

// --- IGC -------------------------------------------------------------------

TEST(IgcReader, DatesFixesAcrossMidnightAndTakesPressureAltitudeWithoutGps) {
  // A B record holds hhmmss, latitude ddmmmmm, longitude dddmmmmm, validity A or V, then pressure
  // and GPS altitude; the pilot header names the track, and the L and G lines are passed over. The
  // second fix, marked V with GPS altitude 0, gets its pressure altitude, and its time of day
  // below 23:59:58 moves it to the next day.
  const std::string text =
      "AXCT7e1b2f9d\r\nHFDTEDATE:311224,01\r\nHFPLTPILOTINCHARGE:Jane Doe\r\n"
      "B2359584530123S07330500WA0123401250020\r\n"
      "B0000024530200S07330600WV0124500000\r\n"
      "LXCT some comment\r\nG8A2B\r\n";
  const TrackReadResult result = ReadIgcBuffer(text.data(), text.size());
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(result.message.empty()) << result.message;
  EXPECT_EQ(result.gpx->getTrack(0)->getTrackName(), "Jane Doe");
  ASSERT_EQ(pointsIn(result, 0), 2);
  const WayPoint& first = pointAt(result, 0, 0);
  EXPECT_NEAR(first.getLatitude(), -(45 + 30.123 / 60), 1e-9);
  EXPECT_NEAR(first.getLongitude(), -(73 + 30.5 / 60), 1e-9);
  EXPECT_DOUBLE_EQ(first.getElevation(), 1250);  // GPS altitude of a 3D fix
  EXPECT_EQ(first.getTime(), "2024-12-31T23:59:58Z");
  EXPECT_EQ(pointAt(result, 0, 1).getTime(), "2025-01-01T00:00:02Z");
  EXPECT_DOUBLE_EQ(pointAt(result, 0, 1).getElevation(), 1245);  // pressure altitude
}

// --- TCX -------------------------------------------------------------------

TEST(TcxReader, JoinsLapsReadsSensorsAndMakesCoursePointsWayPoints) {
  // The first trackpoint has no position and is dropped. Both laps join into one track named by
  // the activity Id; the course becomes the second track and its course point a third, with WP:
  // before the name. Power comes from the Watts element inside Extensions.
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2"
    xmlns:ns3="http://www.garmin.com/xmlschemas/ActivityExtension/v2">
 <Activities><Activity Sport="Biking"><Id>2024-05-01T08:00:00Z</Id>
  <Lap StartTime="2024-05-01T08:00:00Z"><Track>
   <Trackpoint><Time>2024-05-01T08:00:00Z</Time><HeartRateBpm><Value>95</Value></HeartRateBpm></Trackpoint>
   <Trackpoint><Time>2024-05-01T08:00:01Z</Time>
    <Position><LatitudeDegrees>49.5</LatitudeDegrees><LongitudeDegrees>11.25</LongitudeDegrees></Position>
    <AltitudeMeters>402.5</AltitudeMeters><HeartRateBpm><Value>101</Value></HeartRateBpm>
    <Cadence>88</Cadence><Extensions><ns3:TPX><ns3:Watts>215</ns3:Watts></ns3:TPX></Extensions>
   </Trackpoint></Track></Lap>
  <Lap StartTime="2024-05-01T09:00:00Z"><Track>
   <Trackpoint><Time>2024-05-01T09:00:00+01:00</Time>
    <Position><LatitudeDegrees>49.6</LatitudeDegrees><LongitudeDegrees>11.35</LongitudeDegrees></Position>
   </Trackpoint></Track></Lap>
 </Activity></Activities>
 <Courses><Course><Name>Loop</Name><Track>
   <Trackpoint><Position><LatitudeDegrees>1</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></Position></Trackpoint>
  </Track>
  <CoursePoint><Name>Summit</Name><Position><LatitudeDegrees>1.5</LatitudeDegrees><LongitudeDegrees>2.5</LongitudeDegrees></Position></CoursePoint>
 </Course></Courses>
</TrainingCenterDatabase>)";
  const TrackReadResult result = ReadTcxBuffer(text.c_str());
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(result.message.empty()) << result.message;
  ASSERT_EQ(result.gpx->getTrackCount(), 3);
  EXPECT_EQ(result.gpx->getTrack(0)->getTrackName(), "2024-05-01T08:00:00Z");
  ASSERT_EQ(pointsIn(result, 0), 2);  // the point without a position is passed over
  const WayPoint& first = pointAt(result, 0, 0);
  EXPECT_DOUBLE_EQ(first.getLatitude(), 49.5);
  EXPECT_DOUBLE_EQ(first.getElevation(), 402.5);
  EXPECT_EQ(first.getHeartRate(), 101);
  EXPECT_EQ(first.getCadence(), 88);
  EXPECT_EQ(first.getPower(), 215);
  // 09:00:00+01:00 is one second before the first point.
  EXPECT_EQ(pointAt(result, 0, 1).getSecond() - first.getSecond(), -1);
  EXPECT_FALSE(pointAt(result, 0, 1).hasElevation());
  EXPECT_EQ(result.gpx->getTrack(1)->getTrackName(), "Loop");
  EXPECT_EQ(result.gpx->getTrack(2)->getTrackName(), "WP: Summit");
  EXPECT_DOUBLE_EQ(pointAt(result, 2, 0).getLongitude(), 2.5);
}

// --- KML -------------------------------------------------------------------

TEST(KmlReader, ReadsGxTracksLinesInFoldersAndPoints) {
  // gx:Track pairs each when, gx:coord and heart-rate value by position, a coord being longitude,
  // latitude and height separated by spaces; both LineStrings of the MultiGeometry inside nested
  // folders join into one track; the Point placemark, though first in the file, becomes the last
  // track.
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document><name>Export</name>
 <Placemark><name>Summit</name><Point><coordinates>11.5,47.25,2962</coordinates></Point></Placemark>
 <Folder><name>Rides</name><Folder>
  <Placemark><name>Morning</name><gx:Track>
   <when>2024-05-01T08:00:00Z</when><when>2024-05-01T08:00:05Z</when>
   <gx:coord>11.1 49.1 300</gx:coord><gx:coord>11.2 49.2 310.5</gx:coord>
   <ExtendedData><SchemaData schemaUrl="#schema">
    <gx:SimpleArrayData name="heartrate"><gx:value>120</gx:value><gx:value>125</gx:value></gx:SimpleArrayData>
   </SchemaData></ExtendedData>
  </gx:Track></Placemark>
  <Placemark><name>Two lines</name><MultiGeometry>
   <LineString><coordinates>1,2 3,4</coordinates></LineString>
   <LineString><coordinates>
     5,6,7
   </coordinates></LineString>
  </MultiGeometry></Placemark>
 </Folder></Folder>
</Document></kml>)";
  const TrackReadResult result = ReadKmlBuffer(text.c_str());
  ASSERT_TRUE(result.ok()) << result.message;
  ASSERT_EQ(result.gpx->getTrackCount(), 3);
  EXPECT_EQ(result.gpx->getTrack(0)->getTrackName(), "Morning");
  ASSERT_EQ(pointsIn(result, 0), 2);
  EXPECT_DOUBLE_EQ(pointAt(result, 0, 1).getLatitude(), 49.2);
  EXPECT_DOUBLE_EQ(pointAt(result, 0, 1).getElevation(), 310.5);
  EXPECT_EQ(pointAt(result, 0, 1).getTime(), "2024-05-01T08:00:05Z");
  EXPECT_EQ(pointAt(result, 0, 1).getHeartRate(), 125);
  EXPECT_EQ(result.gpx->getTrack(1)->getTrackName(), "Two lines");
  ASSERT_EQ(pointsIn(result, 1), 3);
  // 1,2 has no third value, so that point has no height.
  EXPECT_FALSE(pointAt(result, 1, 0).hasElevation());
  EXPECT_DOUBLE_EQ(pointAt(result, 1, 2).getLatitude(), 6);
  EXPECT_DOUBLE_EQ(pointAt(result, 1, 2).getElevation(), 7);
  EXPECT_EQ(result.gpx->getTrack(2)->getTrackName(), "WP: Summit");
  EXPECT_DOUBLE_EQ(pointAt(result, 2, 0).getElevation(), 2962);
}

// --- GeoJSON ---------------------------------------------------------------

TEST(GeoJsonReader, ReadsLinesWithTimesMultiLinesAndPoints) {
  // Point features become WP: tracks after the lines. Walk's times and heart values pair with its
  // coordinates by index, and 08:00:07.250 gives 7 whole seconds; the MultiLineString, though its
  // properties are null, joins its two lines into one track, and the line inside the
  // GeometryCollection makes another.
  const std::string text = R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"name": "Hut"}, "geometry": {"type": "Point", "coordinates": [10.5, 47.5, 1800]}},
  {"type": "Feature", "properties": {"name": "Walk", "coordinateProperties": {
      "times": ["2024-05-01T08:00:00Z", "2024-05-01T08:00:07.250Z"], "heart": [90, 97]}},
   "geometry": {"type": "LineString", "coordinates": [[11.1, 49.1, 300], [11.2, 49.2]]}},
  {"type": "Feature", "properties": null,
   "geometry": {"type": "MultiLineString", "coordinates": [[[1, 2], [3, 4]], [[5, 6], [7, 95]]]}},
  {"type": "Feature", "properties": {}, "geometry": {"type": "GeometryCollection",
   "geometries": [{"type": "LineString", "coordinates": [[8, 9], [8.5, 9.5]]}]}}
]})";
  const TrackReadResult result = ReadGeoJsonBuffer(text.data(), text.size());
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(result.message.empty()) << result.message;
  ASSERT_EQ(result.gpx->getTrackCount(), 4);
  EXPECT_EQ(result.gpx->getTrack(0)->getTrackName(), "Walk");
  ASSERT_EQ(pointsIn(result, 0), 2);
  EXPECT_EQ(pointAt(result, 0, 1).getSecond() - pointAt(result, 0, 0).getSecond(), 7);
  EXPECT_EQ(pointAt(result, 0, 1).getHeartRate(), 97);
  EXPECT_DOUBLE_EQ(pointAt(result, 0, 0).getElevation(), 300);
  // [11.2, 49.2] has only two values, so no height.
  EXPECT_FALSE(pointAt(result, 0, 1).hasElevation());
  // [7, 95] lies beyond the pole: no position.
  EXPECT_EQ(pointsIn(result, 1), 3);
  EXPECT_EQ(pointsIn(result, 2), 2);
  EXPECT_EQ(result.gpx->getTrack(3)->getTrackName(), "WP: Hut");
}

}  // namespace
