/*
 * Tests the GPX reader end to end: fixture files and inline texts are read into a Gpx document,
 * and the tests check its tracks, points, header values and the progress lines it logs. A document
 * lists its tracks first, then each route, then each way point as a one-point track whose name has
 * a "WP:" prefix. Text that the direct path refuses goes through a Tidy repair pass. The tests
 * check that the forced direct path, the forced Tidy path, the automatic choice and the tree
 * reader all give the same document. Tests that create a LogCapture match the reader's log lines
 * word for word.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxCompare.h"
#include "GpxTreeRead.h"
#include "LogCapture.h"
#include "Track.h"
#include "WayPoint.h"

using testing_gpx::firstDifference;
using testing_gpx::readFileText;
using testing_gpx::readThroughTree;

namespace {

// The text ends with a slash, so readFile and fixtureNames append names directly; readFile("")
// therefore yields the fixture directory itself.
const std::string kFixtures = std::string(TRELVANO_TEST_DATA) + "/gpx/";

// The reader returns a raw pointer, null when it finds no document, which the test then owns; the
// unique_ptr frees it when the test ends.
std::unique_ptr<Gpx> readFile(const std::string& name) {
  return std::unique_ptr<Gpx>(AnalyzeXmlFile((kFixtures + name).c_str()));
}

// Reads through the in-memory reader, which logs nothing when it finds no <gpx> (see
// NoDocumentWithoutGpx).
std::unique_ptr<Gpx> readText(const std::string& text) {
  return std::unique_ptr<Gpx>(AnalyzeXmlBuf(text.c_str()));
}

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  // If the directory cannot be opened the list is empty. readdir order is unspecified, and no
  // caller depends on it.
  if (DIR* dir = opendir(kFixtures.c_str())) {
    while (dirent* entry = readdir(dir)) {
      // A leading dot drops "." and ".." as well as hidden files.
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace

// The log test below shows 3 points in the first segment and 4 in the second; the elevations jump
// from 522 to 530 exactly where the second segment starts, at index 3.
TEST(GpxReader, SegmentsOfATrackAreJoinedInFileOrder) {
  auto gpx = readFile("segments.gpx");
  ASSERT_TRUE(gpx);
  ASSERT_EQ(gpx->getTrackCount(), 1);
  const Track* track = gpx->getTrack(0);
  EXPECT_EQ(track->getTrackName(), "Two segments");
  EXPECT_EQ(track->getTrackNumber(), 3);
  ASSERT_EQ(track->getWayPointCount(), 7);
  const double expectedElevation[] = {520, 521, 522, 530, 531, 532, 533};
  for (long i = 0; i < 7; ++i) {
    EXPECT_EQ(track->getWayPoint(i)->getElevation(), expectedElevation[i]) << "point " << i;
  }
  EXPECT_DOUBLE_EQ(track->getWayPoint(3)->getLatitude(), 48.2);
  EXPECT_DOUBLE_EQ(track->getWayPoint(3)->getLongitude(), 11.6);
  // The span covers both segments, so the second segment's times are read as they stand and not
  // restarted.
  EXPECT_EQ(track->getWayPoint(6)->getSecond() - track->getWayPoint(0)->getSecond(), 3615);
}

TEST(GpxReader, TracksThenRoutesThenWayPoints) {
  auto gpx = readFile("mixed.gpx");
  ASSERT_TRUE(gpx);
  // One trk, one rte and two wpt elements give four tracks, in that order.
  ASSERT_EQ(gpx->getTrackCount(), 4);
  EXPECT_EQ(gpx->getTrack(0)->getTrackName(), "Ridge walk");
  EXPECT_EQ(gpx->getTrack(0)->getTrackNumber(), 7);
  EXPECT_EQ(gpx->getTrack(1)->getTrackName(), "Route home");
  EXPECT_EQ(gpx->getTrack(2)->getTrackName(), "WP: Gasthof & Hotel");
  // A way point without a name gets the bare prefix, with no trailing blank.
  EXPECT_EQ(gpx->getTrack(3)->getTrackName(), "WP:") << "a way point without a name";

  const WayPoint* wpt = gpx->getTrack(2)->getWayPoint(0);
  ASSERT_EQ(gpx->getTrack(2)->getWayPointCount(), 1);
  EXPECT_EQ(wpt->getName(), "Gasthof & Hotel");
  EXPECT_EQ(wpt->getComment(), "open daily");
  EXPECT_EQ(wpt->getDescription(), "beer garden");
  EXPECT_EQ(wpt->getElevation(), 0) << "way point heights are not read";
  EXPECT_EQ(gpx->getTrack(3)->getWayPoint(0)->getComment(), "no name");
  EXPECT_EQ(gpx->getTrack(3)->getWayPoint(0)->getLatitude(), -33.5);

  // These come from the header's bounds element, not from the points.
  EXPECT_EQ(gpx->getMinLatitude(), 47.5);
  EXPECT_EQ(gpx->getMaxLongitude(), 11.5);
}

TEST(GpxReader, PointValues) {
  auto gpx = readFile("mixed.gpx");
  ASSERT_TRUE(gpx);
  const Track* track = gpx->getTrack(0);
  ASSERT_EQ(track->getWayPointCount(), 3) << "the fourth point has lat without lon: left out";
  // Only the leading number counts, as ParseXmlDouble("155.3m") also gives 155.3.
  EXPECT_EQ(track->getWayPoint(0)->getElevation(), 155.3) << "155.3m reads as 155.3";
  // Values are read with surrounding white space trimmed (as Tidy writes
  // them), so a leading blank does not turn a height into 0.
  EXPECT_EQ(track->getWayPoint(1)->getElevation(), 155.3);
  EXPECT_EQ(track->getWayPoint(0)->getTime(), "2009-03-06T16:26:22Z");
  EXPECT_EQ(track->getWayPoint(1)->getSecond(), track->getWayPoint(0)->getSecond() + 1);
  EXPECT_EQ(track->getWayPoint(1)->getSecond(), 1236356783);
  // Point 2 keeps ".500" in its time text while its second equals point 1's, because only whole
  // seconds are stored.
  EXPECT_EQ(track->getWayPoint(2)->getSecond(), 1236356783) << "fractional seconds are dropped";
  EXPECT_EQ(track->getWayPoint(2)->getTime(), "2009-03-06T16:26:23.500Z");

  const Track* route = gpx->getTrack(1);
  ASSERT_EQ(route->getWayPointCount(), 2);
  EXPECT_EQ(route->getWayPoint(0)->getElevation(), 600);
  // A route point without time has second 0. ParseGpxTime gives -1 for malformed text, so the
  // reader treats the two cases apart.
  EXPECT_EQ(route->getWayPoint(0)->getSecond(), 0) << "route points have no time";
  EXPECT_TRUE(route->getWayPoint(0)->getTime().empty());
  EXPECT_EQ(route->getWayPoint(1)->getLongitude(), 11.25);
}

TEST(GpxReader, CompactTextGivesTheSameDocumentAsIndented) {
  auto indented = readFile("mixed.gpx");
  auto compact = readFile("mixed-compact.gpx");
  ASSERT_TRUE(indented);
  ASSERT_TRUE(compact);
  // An empty text from firstDifference means the two documents match.
  EXPECT_EQ(firstDifference(indented.get(), compact.get()), "");
}

TEST(GpxReader, ElementsAreFoundAtAnyDepth) {
  auto gpx = readFile("nested.gpx");
  ASSERT_TRUE(gpx);
  // Elements of a second <gpx> are passed over, even though "any depth" holds inside the first
  // one.
  ASSERT_EQ(gpx->getTrackCount(), 2) << "only the first <gpx> is read";
  const Track* deep = gpx->getTrack(0);
  EXPECT_EQ(deep->getTrackName(), "Name from a point") << "a track without a name of its own";
  ASSERT_EQ(deep->getWayPointCount(), 2);
  EXPECT_EQ(deep->getWayPoint(1)->getElevation(), 20);
  EXPECT_EQ(gpx->getTrack(1)->getTrackName(), "") << "an empty <name/> gives no name";
  EXPECT_EQ(gpx->getTrack(1)->getWayPointCount(), 1);
}

TEST(GpxReader, TextInCDataSections) {
  auto gpx = readFile("cdata.gpx");
  ASSERT_TRUE(gpx);
  ASSERT_EQ(gpx->getTrackCount(), 2);
  EXPECT_EQ(gpx->getTrack(0)->getTrackName(), "Skyline Trail");
  EXPECT_EQ(gpx->getTrack(0)->getTrackNumber(), 2);
  EXPECT_EQ(gpx->getTrack(1)->getTrackName(), "WP: Blue Hills & <Summit>");
  EXPECT_EQ(gpx->getTrack(1)->getWayPoint(0)->getDescription(), "Tower");
}

TEST(GpxReader, NumberMustBeWhole) {
  auto gpx = readText("<gpx><trk><name>a</name><number>4.5</number></trk>"
                      "<rte><number> 12 </number></rte></gpx>");
  ASSERT_TRUE(gpx);
  // "4.5" is not whole, so the number stays 0; " 12 " is trimmed and then read as 12.
  EXPECT_EQ(gpx->getTrack(0)->getTrackNumber(), 0);
  EXPECT_EQ(gpx->getTrack(1)->getTrackNumber(), 12);
}

TEST(GpxReader, BoundsOnlyWhereGiven) {
  auto gpx = readText("<gpx><metadata><bounds minlat=\"47.25\"/></metadata>"
                      "<bounds minlat=\"1\" maxlat=\"2\"/></gpx>");
  ASSERT_TRUE(gpx);
  // A header with bounds still gives a document when it has no tracks; each attribute that is
  // missing reads as 0.
  EXPECT_EQ(gpx->getMinLatitude(), 47.25) << "the first bounds element counts";
  EXPECT_EQ(gpx->getMaxLatitude(), 0);
  EXPECT_EQ(gpx->getMinLongitude(), 0);
  EXPECT_EQ(gpx->getMaxLongitude(), 0);
  EXPECT_EQ(gpx->getTrackCount(), 0);
}

TEST(GpxReader, CreatorAndVersionOfTheDocument) {
  const char* text =
      "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"Garmin &amp; Co\">"
      "<trk><name>A</name></trk></gpx>";
  // Both forced paths must decode the &amp; entity in an attribute the same way.
  for (GpxReadPath path : {GpxReadPath::Direct, GpxReadPath::Tidy}) {
    std::unique_ptr<Gpx> gpx(AnalyzeXmlBufVia(text, path));
    ASSERT_TRUE(gpx);
    EXPECT_EQ(gpx->getCreator(), "Garmin & Co");
    EXPECT_EQ(gpx->getVersion(), "1.1");
  }
  auto bare = readText("<gpx><trk><name>A</name></trk></gpx>");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->getCreator(), "");
  EXPECT_EQ(bare->getVersion(), "");
}

TEST(GpxReader, NoDocumentWithoutGpx) {
  LogCapture log;
  EXPECT_FALSE(readFile("no-gpx.xml"));
  EXPECT_FALSE(readFile("empty.gpx"));
  EXPECT_FALSE(readFile("does-not-exist.gpx"));
  // The empty name opens the fixture directory, which also counts as "no <gpx>".
  EXPECT_FALSE(readFile(""));
  // Each of the four failed file reads logs the error exactly once, 4 in all.
  EXPECT_EQ(log.count("error: No <gpx> tag found!\n"), 4) << log.text();

  LogCapture bufferLog;
  EXPECT_FALSE(readText(""));
  EXPECT_FALSE(readText("just text"));
  EXPECT_FALSE(readText("<html><body>not a track</body></html>"));
  // Not wrapped: on success the document would leak, but a null pointer needs no freeing.
  EXPECT_FALSE(AnalyzeXmlBuf(nullptr));
  EXPECT_FALSE(bufferLog.contains("No <gpx> tag found!")) << "the buffer reader stays silent";
}

TEST(GpxReader, DirectoryIsNoDocument) {
  // A directory path must be refused rather than read as an empty text.
  EXPECT_FALSE(std::unique_ptr<Gpx>(AnalyzeXmlFile(kFixtures.c_str())));
}

TEST(GpxReader, UnreadableFileIsNoDocument) {
  // The root user ignores permission bits, so the file would still be read and the expectation
  // would fail.
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  const std::string path = ::testing::TempDir() + "trelvano-unreadable.gpx";
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs("<gpx><trk><trkseg><trkpt lat='1' lon='2'/></trkseg></trk></gpx>", file);
  fclose(file);
  // Mode 0 removes every permission, so opening the file for reading fails.
  chmod(path.c_str(), 0);
  EXPECT_FALSE(std::unique_ptr<Gpx>(AnalyzeXmlFile(path.c_str())));
  // EXPECT_FALSE does not return, so the temporary file is removed whether or not the check
  // passes.
  unlink(path.c_str());
}

TEST(GpxReader, WellFormedTextIsReadWithoutTidy) {
  LogCapture log;
  ASSERT_TRUE(readFile("segments.gpx"));
  // Any line containing "tidyme" would mean the well-formed file went through the repair pass.
  EXPECT_FALSE(log.contains("tidyme")) << log.text();
  EXPECT_TRUE(log.contains("info: Loading XML/GPX file \""));
  EXPECT_TRUE(log.contains("info: Found track: \"Two segments\" (3)\n"));
  // One line per segment; the 3 and 4 points logged below add up to the 7 points checked in the
  // first test.
  EXPECT_EQ(log.count("info: Found track-segment for track \"Two segments\"\n"), 2);
  EXPECT_TRUE(log.contains("info: Found 3 trackpoint(s) in the current track-segment\n"));
  EXPECT_TRUE(log.contains("info: Found 4 trackpoint(s) in the current track-segment\n"));
  EXPECT_TRUE(log.contains("info: 2 track-segment(s) for track \"Two segments\"\n"));
  EXPECT_TRUE(log.contains("info: Got 1 track(s) from the XML-data\n"));
  EXPECT_TRUE(log.contains("info: Got 0 route(s) from the XML-data\n"));
}

TEST(GpxReader, LogLinesOfRoutesAndWayPoints) {
  LogCapture log;
  ASSERT_TRUE(readFile("mixed.gpx"));
  const std::string text = log.text();
  EXPECT_TRUE(log.contains("info: Found boundaries in GPX-header\n"));
  EXPECT_TRUE(log.contains("info: Found route: \"Route home\" (0)\n"));
  EXPECT_TRUE(log.contains("info: Found 2 routepoint(s) in the current route\n"));
  EXPECT_TRUE(log.contains("info: Name: Gasthof & Hotel\n"));
  EXPECT_TRUE(log.contains("info: Cmt: open daily\n"));
  EXPECT_TRUE(log.contains("info: Desc: beer garden\n"));
  EXPECT_TRUE(log.contains("info: Cmt: no name\n"));
  // std::string::find gives npos for a missing text, which would let these ordering checks pass
  // wrongly; the contains checks above make sure each text is present.
  EXPECT_LT(text.find("Got 1 track(s)"), text.find("Found route:"));
  EXPECT_LT(text.find("Got 1 route(s)"), text.find("Name: Gasthof"));
}

TEST(GpxReader, MalformedTextIsRepairedByTidy) {
  LogCapture log;
  auto gpx = readFile("truncated.gpx");
  ASSERT_TRUE(gpx) << log.text();
  EXPECT_TRUE(log.contains("info: tidyme\n"));
  EXPECT_TRUE(log.contains("info: tidyParseFile: "));
  EXPECT_TRUE(log.contains("info: tidyCleanAndRepair: "));
  // The log line is matched as the reader writes it, including its own note on the return value.
  EXPECT_TRUE(log.contains("info: tidySaveString: -12 (-12 = ok)\n"));
  EXPECT_TRUE(log.contains("info: tidyme - end\n"));
  ASSERT_EQ(gpx->getTrackCount(), 1);
  EXPECT_EQ(gpx->getTrack(0)->getTrackName(), "Cut off");
  // Tidy may keep part of the cut-off point, so only a lower bound is fixed.
  EXPECT_GE(gpx->getTrack(0)->getWayPointCount(), 2) << "the complete points survive";
  EXPECT_EQ(gpx->getTrack(0)->getWayPoint(1)->getElevation(), 2);
}

TEST(GpxReader, WronglyEncodedTextIsRepairedByTidy) {
  LogCapture log;
  auto gpx = readFile("latin1.gpx");
  ASSERT_TRUE(gpx);
  EXPECT_TRUE(log.contains("tidyme"));
  ASSERT_EQ(gpx->getTrackCount(), 2);
  // The expected names are written as UTF-8 byte escapes, so the check does not depend on the
  // encoding of this source file.
  EXPECT_EQ(gpx->getTrack(0)->getTrackName(), "K\xC3\xB6ln") << "Latin-1 text becomes UTF-8";
  EXPECT_EQ(gpx->getTrack(1)->getWayPoint(0)->getName(), "Stra\xC3\x9F" "e M\xC3\xBCnchen");
  EXPECT_EQ(gpx->getTrack(0)->getWayPointCount(), 1);
  EXPECT_EQ(gpx->getTrack(0)->getWayPoint(0)->getElevation(), 55);
}

// TidyBuf returns a new[] array that the caller frees with delete[], as done below.
TEST(GpxReader, TidyBufferPassMeasuresThenWrites) {
  LogCapture log;
  char* text = TidyBuf("<gpx><trk><name>x</name>");
  ASSERT_NE(text, nullptr);
  const std::string cleaned(text);
  delete[] text;
  EXPECT_NE(cleaned.find("<trk>"), std::string::npos) << cleaned;
  EXPECT_NE(cleaned.find("</trk>"), std::string::npos) << "Tidy closes the open element";
  // The buffer has room for the text plus its terminating NUL: a 60-character result logs 61 bytes
  // here and a buflen of 60 below.
  EXPECT_TRUE(log.contains("info: Allocating " + std::to_string(cleaned.size() + 1) + " bytes of memory\n"))
      << log.text();
  EXPECT_TRUE(log.contains("info: tidySaveString (buflen): " + std::to_string(cleaned.size()) + "\n"));
}

TEST(GpxReader, CloseTagThatDoesNotMatchKeepsTheDocument) {
  // Tidy alone writes nothing at all for this text; the tags are balanced
  // before it sees them.
  GpxReadReport report;
  // Passing a report lets the caller learn that the tags were balanced before the document was
  // built.
  std::unique_ptr<Gpx> gpx(AnalyzeXmlBuf("<gpx><trk><name>x</name></gpx>", &report));
  ASSERT_TRUE(gpx);
  ASSERT_EQ(gpx->getTrackCount(), 1);
  EXPECT_EQ(gpx->getTrack(0)->getTrackName(), "x");
  EXPECT_TRUE(report.repaired);
}

TEST(GpxReader, WhiteSpaceInValues) {
  auto gpx = readText(
      "<gpx><wpt lat='1' lon='2'><name>\n   Old\t\tmill \n </name><cmt>   </cmt>"
      "<desc>a <!-- b --> c</desc></wpt>"
      "<trk><name>x</name><trkseg><trkpt lat='1' lon='2'><time>  </time></trkpt></trkseg></trk>"
      "</gpx>");
  ASSERT_TRUE(gpx);
  // The way point comes first in the text but is track 1, because tracks are placed before way
  // points.
  const WayPoint* wpt = gpx->getTrack(1)->getWayPoint(0);
  // Blanks at both ends are trimmed and each inner run of white space becomes one blank: "\n
  // Old\t\tmill \n " gives "Old mill".
  EXPECT_EQ(wpt->getName(), "Old mill");
  EXPECT_EQ(wpt->getComment(), "") << "blank only: no comment";
  // Once the XML comment is dropped, the two blanks around it collapse into one.
  EXPECT_EQ(wpt->getDescription(), "a c") << "comments are passed over";
  EXPECT_EQ(gpx->getTrack(0)->getWayPoint(0)->getSecond(), 0) << "a blank time is no time";
}

// Every fixture reads to the same document through the direct path and
// through the Tidy pass, and through the streaming and the tree reader.
TEST(GpxReader, AllReadingPathsAgreeOnFixtures) {
  for (const std::string& name : fixtureNames()) {
    SCOPED_TRACE(name);
    const std::string path = kFixtures + name;
    // The two forced paths run on every fixture, so the comparisons below are independent of which
    // path the automatic reader picks.
    std::unique_ptr<Gpx> direct(AnalyzeXmlFileVia(path.c_str(), GpxReadPath::Direct));
    std::unique_ptr<Gpx> tidy(AnalyzeXmlFileVia(path.c_str(), GpxReadPath::Tidy));
    std::unique_ptr<Gpx> automatic(AnalyzeXmlFile(path.c_str()));
    std::unique_ptr<Gpx> tree(readThroughTree(readFileText(path)));
    // The direct path succeeds only on text it accepts, and only then can all four results be
    // compared with it.
    if (direct) {
      EXPECT_EQ(firstDifference(direct.get(), tidy.get()), "") << "direct vs Tidy";
      EXPECT_EQ(firstDifference(direct.get(), tree.get()), "") << "stream vs tree";
      EXPECT_EQ(firstDifference(direct.get(), automatic.get()), "");
    } else {
      // When the direct path refuses a file, the automatic reader must give exactly what the Tidy
      // path gives.
      EXPECT_EQ(firstDifference(tidy.get(), automatic.get()), "") << "refused text goes via Tidy";
    }
  }
}
