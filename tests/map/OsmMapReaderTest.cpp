/*
 * Checks readOsmMap against a fixture and against per-case temporary files, and pins the helpers
 * under it: xmlAttribute, xmlNumber, osmId and decodeXmlEntities. The file tests cover an
 * edge-case fixture, errors for malformed numbers and coordinates, a missing file, inputs that
 * must not crash, and many nodes. The helper tests fix what each accepts: xmlNumber is strict,
 * osmId is lenient, and xmlAttribute leaves entities encoded for decodeXmlEntities.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "OsmMapReader.h"

namespace {

const std::string kFixtures = std::string(TRELVANO_TEST_DATA) + "/osm/";

// Binary mode lets CRLF and raw bytes reach the file unchanged. The stream is a temporary, so it
// is flushed and closed before the path is returned.
std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Turns one read into a string. It gives "open error" for OsmMapOpenError (caught first), any
// other std::exception's message, or "" when the read succeeds.
std::string readError(const std::string& path) {
  try {
    readOsmMap(path);
  } catch (const OsmMapOpenError&) {
    return "open error";
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(OsmMapReader, EdgeCasesOfOneFile) {
  const std::vector<OsmWay> ways = readOsmMap(kFixtures + "edge-cases.osm");
  // 100 building, 101 road (A, A), 103 railway, 105 waterway, 107 boundary
  // (106 was restarted by 107), 108 path; 102 has one resolvable point,
  // 104 no class, 109 never closed.
  ASSERT_EQ(ways.size(), 6u);

  const OsmWay& building = ways[0];
  EXPECT_EQ(building.feature, OsmFeature::Building) << "building=no still counts";
  EXPECT_TRUE(building.area);
  ASSERT_EQ(building.points.size(), 4u);
  EXPECT_DOUBLE_EQ(building.points[2].latitude, 47.03) << "exponent form";
  EXPECT_EQ(building.name, "Gasthof & Hotel \xC3\x9c" "berfahrt \xE2\x80\x93 S\xC3\xBC" "d")
      << "empty name:de falls back to name; entities are decoded";

  const OsmWay& road = ways[1];
  EXPECT_EQ(road.feature, OsmFeature::LocalRoad);
  EXPECT_FALSE(road.area) << "two equal references are no area";
  EXPECT_EQ(road.points.size(), 2u);
  EXPECT_EQ(road.layer, 1) << "a list of layers gives its leading number";
  EXPECT_TRUE(road.bridge) << "viaduct";

  const OsmWay& railway = ways[2];
  EXPECT_EQ(railway.feature, OsmFeature::Railway);
  EXPECT_EQ(railway.points.size(), 2u) << "node 6 has no lon and was not stored";
  EXPECT_EQ(railway.layer, 10);
  EXPECT_FALSE(railway.tunnel);
  EXPECT_FALSE(railway.bridge);
  EXPECT_EQ(railway.name, "Bahn");

  const OsmWay& stream = ways[3];
  EXPECT_EQ(stream.feature, OsmFeature::Waterway);
  EXPECT_TRUE(stream.tunnel);
  EXPECT_EQ(stream.layer, -3);

  const OsmWay& boundary = ways[4];
  EXPECT_EQ(boundary.feature, OsmFeature::Boundary);
  EXPECT_TRUE(boundary.boundary);
  EXPECT_EQ(boundary.layer, 0) << "a layer starting with a letter";
  // Node 4 appears again later with a new position. Each way takes the coordinates known when it
  // is read, so the boundary keeps 47.04 and the later path gets 48.04.
  EXPECT_DOUBLE_EQ(boundary.points[1].latitude, 47.04) << "finished before node 4 moved";

  const OsmWay& path = ways[5];
  EXPECT_EQ(path.feature, OsmFeature::Path);
  EXPECT_DOUBLE_EQ(path.points[0].latitude, 48.04) << "the later node 4 wins";
}

// The first five cases show the number check is strict: a plus sign, trailing text, a leading
// blank, letters and an oversized id all fail, quoting the text as written. The rest are numbers
// that are no place: NaN, infinities, latitudes beyond ±90 and longitudes beyond ±180. These are
// reported with the node's id, or with the way's id when an inline nd has no ref.
TEST(OsmMapReader, MalformedNumbersStopTheLoad) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"<node id='1' lat='+47.0' lon='11'/>", "Invalid XML number: +47.0"},
      {"<node id='1' lat='47.0x' lon='11'/>", "Invalid XML number: 47.0x"},
      {"<node id='1' lat=' 47.0' lon='11'/>", "Invalid XML number:  47.0"},
      {"<node id='abc' lat='47' lon='11'/>", "Invalid XML number: abc"},
      {"<node id='99999999999999999999' lat='47' lon='11'/>",
       "Invalid XML number: 99999999999999999999"},
      // Numbers that are no place on earth.
      {"<node id='7' lat='nan' lon='11'/>", "Invalid coordinates of node 7: nan, 11"},
      {"<node id='7' lat='47' lon='NaN'/>", "Invalid coordinates of node 7: 47, NaN"},
      {"<node id='7' lat='inf' lon='11'/>", "Invalid coordinates of node 7: inf, 11"},
      {"<node id='7' lat='-infinity' lon='11'/>", "Invalid coordinates of node 7: -infinity, 11"},
      {"<node id='8' lat='1e300' lon='11'/>", "Invalid coordinates of node 8: 1e300, 11"},
      {"<node id='8' lat='90.0000001' lon='11'/>", "Invalid coordinates of node 8: 90.0000001, 11"},
      {"<node id='8' lat='-91' lon='11'/>", "Invalid coordinates of node 8: -91, 11"},
      {"<node id='9' lat='47' lon='180.5'/>", "Invalid coordinates of node 9: 47, 180.5"},
      {"<way id='3'><nd ref='4' lat='47' lon='1e999'/></way>",
       "Invalid coordinates of node 4: 47, 1e999"},
      {"<way id='3'><nd lat='nan' lon='1'/></way>", "Invalid coordinates in way 3: nan, 1"},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same file, wrapped in an osm element.
    const std::string path = writeTemp("malformed.osm", std::string("<osm>\n") + c.line + "\n</osm>\n");
    EXPECT_EQ(readError(path), c.message) << c.line;
  }
  // The way is never closed, yet the bad reference still stops the read.
  const std::string badRef = writeTemp("bad-ref.osm",
                                       "<node id='1' lat='1' lon='2'/>\n<way id='1'>\n<nd ref='x'/>\n");
  EXPECT_EQ(readError(badRef), "Invalid XML number: x");
  EXPECT_EQ(readError(kFixtures + "does-not-exist.osm"), "open error");
  // The edges of the world are places.
  const std::string edges = writeTemp(
      "edges.osm", "<node id='1' lat='90' lon='-180'/><node id='2' lat='-90' lon='180'/>"
                   "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way>");
  // Latitude ±90 and longitude ±180 themselves raise nothing.
  EXPECT_EQ(readError(edges), "");
}

TEST(OsmMapReader, OddFilesNeverCrash) {
  // Everything on one line is read like one element per line.
  const std::string oneLine = writeTemp(
      "one-line.osm",
      "<osm><node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/><way id='3'><nd ref='1'/>"
      "<nd ref='2'/><tag k='highway' v='primary'/></way></osm>");
  ASSERT_EQ(readOsmMap(oneLine).size(), 1u);
  EXPECT_EQ(readOsmMap(oneLine)[0].points.size(), 2u);

  std::string binary;
  // 100000 bytes stepping by 7919 modulo 256; the only requirement is that nothing is thrown.
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 7919) % 256);
  EXPECT_NO_THROW(readOsmMap(writeTemp("binary.osm", binary)));

  const std::string longLine = "<tag k='name' v='" + std::string(5 << 20, 'x') + "'/>";
  const std::string longPath = writeTemp(
      "long.osm", "<node id='1' lat='1' lon='1'/>\n<node id='2' lat='2' lon='2'/>\n<way id='3'>\n"
                  "<nd ref='1'/>\n<nd ref='2'/>\n<tag k='highway' v='primary'/>\n" + longLine +
                      "\n</way>\n");
  const std::vector<OsmWay> ways = readOsmMap(longPath);
  ASSERT_EQ(ways.size(), 1u);
  EXPECT_EQ(ways[0].name.size(), 5u << 20) << "a 5 MiB line is read whole";

  const std::string truncated = writeTemp("truncated.osm", "<node id='1' lat='1' lon='1'/>\n<way id='3'>\n<nd ref='1'/>\n<nd re");
  // The way is never closed, so nothing comes back; the empty file likewise gives no ways.
  EXPECT_TRUE(readOsmMap(truncated).empty());
  EXPECT_TRUE(readOsmMap(writeTemp("empty.osm", "")).empty());
}

TEST(OsmMapReader, ManyNodes) {
  std::string text = "<osm>\n";
  for (int i = 0; i < 300000; ++i) {
    // Ids step by 3 from 1, so the last node, i = 299999, has id 899998. std::to_string prints six
    // decimals, giving the text 47.299999.
    text += "<node id='" + std::to_string(i * 3 + 1) + "' lat='" + std::to_string(47 + i * 1e-6) +
            "' lon='11'/>\n";
  }
  text += "<way id='1'>\n<nd ref='1'/>\n<nd ref='899998'/>\n<tag k='highway' v='service'/>\n</way>\n</osm>\n";
  const std::vector<OsmWay> ways = readOsmMap(writeTemp("many.osm", text));
  ASSERT_EQ(ways.size(), 1u);
  EXPECT_NEAR(ways[0].points[1].latitude, 47.299999, 1e-9);
}

// Matching is a plain substring search, so "id" finds the value of "uid". A value needs the same
// quote on both sides, else "" comes back, and entities stay encoded.
TEST(XmlAttribute, Values) {
  struct Case {
    const char* line;
    const char* name;
    const char* expected;
  } cases[] = {
      {"<node id=\"12\" lat=\"1\"/>", "id", "12"},
      {"<node id='12' lat='1'/>", "lat", "1"},
      {"<tag k='name' v=''/>", "v", ""},
      {"<tag k=name v='x'/>", "k", ""},            // no quote
      {"<tag k='na\"me' v='x'/>", "k", "na\"me"},  // up to the same quote
      {"<tag k=\"name/>", "k", ""},                 // no closing quote
      {"<tag k='a' v=", "v", ""},                   // nothing after the =
      {"<node uid='5' id='7'/>", "id", "5"},        // plain substring search
      {"<tag k='ame&apos;nity' v='post\"_box'/>", "v", "post\"_box"},
      {"<tag k='x' v='R&amp;B'/>", "v", "R&amp;B"},  // returned as it stands
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmlAttribute(c.line, c.name), c.expected) << c.line << " " << c.name;
  }
}

TEST(XmlNumber, WholeTextMustBeANumber) {
  EXPECT_DOUBLE_EQ(xmlNumber("47.5"), 47.5);
  EXPECT_DOUBLE_EQ(xmlNumber("-1.5e-3"), -0.0015);
  EXPECT_DOUBLE_EQ(xmlNumber("4E1"), 40);
  // Each of these throws: empty text, a plus sign, a blank on either side, a comma and hex
  // notation.
  for (const char* bad : {"", "+1", " 1", "1 ", "1,5", "abc", "0x10"}) {
    EXPECT_THROW(xmlNumber(bad), std::invalid_argument) << '"' << bad << '"';
  }
  // osmId skips a leading blank, stops at trailing letters and takes a plus sign. Empty text
  // throws, and so does 2^63, one past the largest signed 64-bit value.
  EXPECT_EQ(osmId(" 42abc"), 42);
  EXPECT_EQ(osmId("-7"), -7);
  EXPECT_EQ(osmId("+8"), 8);
  EXPECT_THROW(osmId(""), std::invalid_argument);
  EXPECT_THROW(osmId("9223372036854775808"), std::out_of_range);
}

// The five XML names are decoded, and &nbsp; is kept. Numeric references take decimal or x/X hex.
// One without digits, with stray letters or without its semicolon stays as written. Code points
// XML forbids, or too large to fit, become U+FFFD; tab is allowed.
TEST(XmlEntities, Decoding) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Gasthof &amp; Hotel", "Gasthof & Hotel"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"Stra&#223;e", "Stra\xC3\x9F" "e"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"AT&T", "AT&T"},
      {"&nbsp;", "&nbsp;"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#12a;", "&#12a;"},
      // References to characters XML does not allow stand for U+FFFD.
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"a&#0;b", "a\xEF\xBF\xBD" "b"},
      {"&#xFFFE;&#xFFFF;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#1;", "\xEF\xBF\xBD"},
      {"&#9;", "\t"},
      {"&#99999999999;", "\xEF\xBF\xBD"},
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&amp", "&amp"},
      {"&", "&"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeXmlEntities(c.text), c.expected) << c.text;
}
