// Damaged and odd GPX texts: values that are not numbers, points without a
// position, files cut off or with tags left open, nesting too deep for the
// repair, mixed encodings, and values split by comments.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxRepair.h"
#include "LogCapture.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

const std::string kFixtures = std::string(TRELVANO_TEST_DATA) + "/gpx/";

std::unique_ptr<Gpx> readText(const std::string& text, GpxReadReport* report = nullptr,
                              GpxReadPath path = GpxReadPath::Automatic) {
  return std::unique_ptr<Gpx>(AnalyzeXmlBufVia(text.c_str(), path, report));
}

std::unique_ptr<Gpx> readFixture(const std::string& name, GpxReadPath path) {
  return std::unique_ptr<Gpx>(AnalyzeXmlFileVia((kFixtures + name).c_str(), path, nullptr));
}

// Points of a track as "lat,lon" texts.
std::vector<std::string> positions(const Track* track) {
  std::vector<std::string> out;
  for (long i = 0; i < track->getWayPointCount(); ++i) {
    const WayPoint* p = track->getWayPoint(i);
    char text[64];
    snprintf(text, sizeof text, "%g,%g", p->getLatitude(), p->getLongitude());
    out.push_back(text);
  }
  return out;
}

// A track of `count` whole points, each with a height and a time.
std::string trackText(int count) {
  std::string text = "<gpx><trk><name>t</name><trkseg>";
  for (int i = 0; i < count; ++i) {
    text += "<trkpt lat=\"47." + std::to_string(100 + i) + "\" lon=\"11.5\"><ele>" +
            std::to_string(500 + i) + "</ele><time>2020-05-01T10:00:" + std::to_string(10 + i) +
            "Z</time></trkpt>";
  }
  return text;
}

}  // namespace

// Heights that are not finite numbers are no heights; points whose latitude
// or longitude is missing, unreadable, not finite or out of range are left
// out, with a warning each. The same on every reading path.
TEST(GpxDamage, NonFiniteValues) {
  for (GpxReadPath path : {GpxReadPath::Direct, GpxReadPath::Tidy}) {
    SCOPED_TRACE(path == GpxReadPath::Direct ? "direct" : "Tidy");
    LogCapture log;
    auto gpx = readFixture("odd-values.gpx", path);
    ASSERT_TRUE(gpx);
    ASSERT_EQ(gpx->getTrackCount(), 2) << "the way point at lat inf is left out";
    const Track* track = gpx->getTrack(0);
    EXPECT_EQ(positions(track),
              (std::vector<std::string>{"47,11", "47.001,11", "47.002,11", "47.003,11",
                                        "47.004,11", "47.008,-180", "47.009,11", "-90,180"}));
    for (long i = 0; i < 4; ++i) {
      EXPECT_FALSE(track->getWayPoint(i)->hasElevation()) << "point " << i;
      EXPECT_EQ(track->getWayPoint(i)->getElevation(), 0) << "point " << i;
    }
    EXPECT_TRUE(track->getWayPoint(4)->hasElevation());
    EXPECT_EQ(track->getWayPoint(4)->getElevation(), 512.5);
    EXPECT_EQ(track->getWayPoint(5)->getElevation(), 8);
    EXPECT_EQ(track->getWayPoint(6)->getElevation(), 9) << "a leading + is allowed";
    EXPECT_FALSE(track->getWayPoint(7)->hasElevation()) << "no <ele> at all";
    EXPECT_EQ(positions(gpx->getTrack(1)), (std::vector<std::string>{"1,2"}));
    EXPECT_EQ(log.count("warn: Left out a <trkpt> without a valid position"), 7) << log.text();
    EXPECT_TRUE(log.contains("warn: Left out a <trkpt> without a valid position (lat \"91\", lon \"11.0\")"));
    EXPECT_TRUE(log.contains("warn: Left out a <rtept> without a valid position"));
    EXPECT_TRUE(log.contains("warn: Left out a <wpt> without a valid position"));
  }
  GpxReadReport report;
  std::unique_ptr<Gpx> gpx(AnalyzeXmlFile((kFixtures + "odd-values.gpx").c_str(), &report));
  EXPECT_EQ(report.droppedPoints, 9);
  EXPECT_FALSE(report.repaired) << "well-formed text needs no repair";
  EXPECT_TRUE(report.damaged());
}

// A file cut off anywhere keeps every point before the cut, and never
// gains a point at (0, 0).
TEST(GpxDamage, CutOffFileKeepsTheCompletePoints) {
  const std::string whole = trackText(3) + "</trkseg></trk></gpx>";
  const size_t thirdPoint = whole.find("<trkpt", whole.find("47.101"));
  for (size_t cut = thirdPoint; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes: ..." +
                 whole.substr(cut > 30 ? cut - 30 : 0, 30 < cut ? 30 : cut));
    GpxReadReport report;
    LogCapture quiet;
    auto gpx = readText(whole.substr(0, cut), &report);
    ASSERT_TRUE(gpx);
    ASSERT_EQ(gpx->getTrackCount(), 1);
    const Track* track = gpx->getTrack(0);
    ASSERT_GE(track->getWayPointCount(), 2);
    ASSERT_LE(track->getWayPointCount(), 3);
    for (long i = 0; i < track->getWayPointCount(); ++i) {
      EXPECT_NE(track->getWayPoint(i)->getLatitude(), 0) << "no bogus point at (0, 0)";
    }
    EXPECT_EQ(track->getWayPoint(0)->getElevation(), 500);
    EXPECT_EQ(track->getWayPoint(1)->getSecond(), track->getWayPoint(0)->getSecond() + 1);
    // Cut inside the closing tags nothing is lost, and Mini-XML may
    // accept what is left as it stands.
    if (cut < whole.find("</trkseg>")) {
      EXPECT_TRUE(report.repaired);
    }
  }
}

// A single point without its close tag among valid points: everything is
// read, and the reader says that it repaired the text.
TEST(GpxDamage, MissingCloseTagLosesNothing) {
  std::string text = trackText(4) + "</trkseg></trk></gpx>";
  const size_t second = text.find("</trkpt>", text.find("47.101"));
  text.erase(second, 8);
  LogCapture log;
  GpxReadReport report;
  auto gpx = readText(text, &report);
  ASSERT_TRUE(gpx) << log.text();
  EXPECT_FALSE(log.contains("No <gpx> tag found!"));
  ASSERT_EQ(gpx->getTrackCount(), 1);
  const Track* track = gpx->getTrack(0);
  ASSERT_EQ(track->getWayPointCount(), 4);
  for (long i = 0; i < 4; ++i) EXPECT_EQ(track->getWayPoint(i)->getElevation(), 500 + i);
  EXPECT_TRUE(report.repaired);
  EXPECT_FALSE(report.tooDeep);
}

TEST(GpxDamage, TidyPassDoesNotIndent) {
  // 500 nested elements: indented, the cleaned text would hold about
  // 500 * 500 / 2 blanks; without indenting it stays near the input's size.
  std::string text = "<gpx>";
  for (int i = 0; i < 500; ++i) text += "<a>";
  LogCapture quiet;
  char* cleaned = TidyBuf(text.c_str());
  ASSERT_NE(cleaned, nullptr);
  const std::string result(cleaned);
  delete[] cleaned;
  EXPECT_EQ(result.find("\n "), std::string::npos) << "no indented line: " << result.substr(0, 200);
  EXPECT_LT(result.size(), 4 * text.size());
}

// Nesting deeper than the repair allows is refused before Tidy sees it (Tidy
// would recurse once per level, 200 000 levels overflow its stack); what can
// be read is still read.
TEST(GpxDamage, DeepNestingIsRefusedBeforeTidy) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  {
    LogCapture log;
    char* cleaned = TidyBuf(("<gpx>" + deep).c_str());
    ASSERT_NE(cleaned, nullptr);
    EXPECT_STREQ(cleaned, "");
    delete[] cleaned;
    EXPECT_TRUE(log.contains("error: Elements nested 200001 deep: more than 1000 levels are not repaired"))
        << log.text().substr(0, 500);
    EXPECT_FALSE(log.contains("tidyme"));
  }
  LogCapture log;
  GpxReadReport report;
  auto gpx = readText(trackText(2) + "</trkseg></trk>" + deep, &report);
  ASSERT_TRUE(gpx);
  ASSERT_EQ(gpx->getTrackCount(), 1);
  EXPECT_EQ(gpx->getTrack(0)->getWayPointCount(), 2);
  EXPECT_TRUE(report.tooDeep);
  EXPECT_FALSE(log.contains("tidyme"));

  // Right at the limit Tidy still does the repair.
  std::string limit = "<gpx>";
  for (int i = 1; i < gpxrepair::kMaxRepairDepth; ++i) limit += "<a>";
  GpxReadReport atLimit;
  LogCapture tidyLog;
  EXPECT_TRUE(readText(limit, &atLimit));
  EXPECT_FALSE(atLimit.tooDeep);
  EXPECT_TRUE(tidyLog.contains("tidyme"));
}

struct EncodingCase {
  const char* label;
  std::string bytes;
  std::string utf8;
};

TEST(GpxDamage, ValidUtf8StaysAndOnlyStrayBytesAreWindows1252) {
  const std::vector<EncodingCase> cases = {
      {"plain ASCII", "Koeln", "Koeln"},
      {"UTF-8 only", "K\xC3\xB6ln", "K\xC3\xB6ln"},
      {"one Latin-1 byte beside UTF-8", "K\xC3\xB6ln Caf\xE9", "K\xC3\xB6ln Caf\xC3\xA9"},
      {"Latin-1 only", "Stra\xDF" "e M\xFCnchen", "Stra\xC3\x9F" "e M\xC3\xBCnchen"},
      {"Windows-1252 euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"a lead byte without its follower", "a\xC3", "a\xC3\x83"},
      {"an overlong sequence", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"four bytes", "\xF0\x9F\x9A\xB2", "\xF0\x9F\x9A\xB2"},
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(gpxrepair::toUtf8(c.bytes), c.utf8) << c.label;
    EXPECT_TRUE(gpxrepair::isUtf8(gpxrepair::toUtf8(c.bytes))) << c.label;
  }

  // The whole reader: one Latin-1 byte leaves the UTF-8 names intact.
  auto gpx = readText(
      "<gpx><wpt lat='50.9' lon='6.9'><name>K\xC3\xB6ln</name><desc>Caf\xE9</desc></wpt>"
      "<wpt lat='48.1' lon='11.5'><name>M\xC3\xBCnchen</name></wpt></gpx>");
  ASSERT_TRUE(gpx);
  ASSERT_EQ(gpx->getTrackCount(), 2);
  EXPECT_EQ(gpx->getTrack(0)->getWayPoint(0)->getName(), "K\xC3\xB6ln");
  EXPECT_EQ(gpx->getTrack(0)->getWayPoint(0)->getDescription(), "Caf\xC3\xA9");
  EXPECT_EQ(gpx->getTrack(1)->getWayPoint(0)->getName(), "M\xC3\xBCnchen");
}

// Comments, processing instructions and CDATA sections inside a value do
// not split it, on any path.
TEST(GpxDamage, ValuesSplitByMarkupReadAlike) {
  for (GpxReadPath path : {GpxReadPath::Direct, GpxReadPath::Tidy}) {
    SCOPED_TRACE(path == GpxReadPath::Direct ? "direct" : "Tidy");
    auto gpx = readFixture("split-values.gpx", path);
    ASSERT_TRUE(gpx);
    ASSERT_EQ(gpx->getTrackCount(), 2);
    const Track* track = gpx->getTrack(0);
    EXPECT_EQ(track->getTrackName(), "ab");
    ASSERT_EQ(track->getWayPointCount(), 3);
    EXPECT_EQ(track->getWayPoint(0)->getElevation(), 12);
    EXPECT_EQ(track->getWayPoint(1)->getElevation(), 34);
    EXPECT_EQ(track->getWayPoint(2)->getElevation(), 56);
    EXPECT_EQ(track->getWayPoint(1)->getTime(), "2020-01-01T10:01:00Z");
    EXPECT_EQ(gpx->getTrack(1)->getWayPoint(0)->getName(), "Hofgut");
    EXPECT_EQ(gpx->getTrack(1)->getWayPoint(0)->getDescription(), "one & two");
  }
  // The same text made malformed goes the repair's way and still agrees.
  auto broken = readText(
      "<gpx><trk><name>a<!--x-->b</name><trkseg><trkpt lat='1' lon='2'><ele>1<!--x-->2</ele>"
      "</trkseg></trk></gpx>");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->getTrack(0)->getTrackName(), "ab");
  EXPECT_EQ(broken->getTrack(0)->getWayPoint(0)->getElevation(), 12);
}

struct BalanceCase {
  const char* label;
  const char* text;
  const char* balanced;
  bool changed;
};

TEST(GpxDamage, TagBalancing) {
  const BalanceCase cases[] = {
      {"well-formed", "<a><b x='1'/>t</a>", "<a><b x='1'/>t</a>", false},
      {"left open", "<a><b>t", "<a><b>t</b></a>", true},
      {"closed by an outer end tag", "<a><b><c>t</a>", "<a><b><c>t</c></b></a>", true},
      {"end tag without start", "<a>t</x></a>", "<a>t</a>", true},
      {"tag cut off", "<a>t<b lat=\"4", "<a>t</a>", true},
      {"end tag cut off", "<a>t</a", "<a>t</a>", true},
      {"stray characters", "<a>1 < 2 & 3 &amp;</a>", "<a>1 &lt; 2 &amp; 3 &amp;</a>", true},
      {"quoted >", "<a x='>'>t</a>", "<a x='>'>t</a>", false},
      {"declaration and doctype dropped", "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'x'>]><a/>",
       "<a/>", false},
      {"comment and CDATA become text", "<a>1<!--x-->2<![CDATA[<&>]]><?p q?></a>",
       "<a>12&lt;&amp;&gt;</a>", false},
  };
  for (const BalanceCase& c : cases) {
    const gpxrepair::Balanced result = gpxrepair::balanceTags(c.text, true);
    EXPECT_EQ(result.text, c.balanced) << c.label;
    EXPECT_EQ(result.changed, c.changed) << c.label;
  }
  EXPECT_EQ(gpxrepair::balanceTags("<a><!--x--><b/></a>", false).text, "<a><!--x--><b/></a>")
      << "comments stay unless plain text is asked for";
  EXPECT_EQ(gpxrepair::balanceTags("<a><b><c/></b><b>", true).depth, 2);
}
