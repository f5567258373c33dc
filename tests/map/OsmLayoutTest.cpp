// The same small map written in the layouts OSM XML comes in: the reader
// must find the same ways, tags and points in every one of them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "OsmMapReader.h"

namespace {

struct Attribute {
  std::string name, value;
};

// How a layout writes elements.
struct Layout {
  const char* name;
  char quote = '"';
  // Reverses each element's attribute list, so a way starts with version and an inline nd starts
  // with lon.
  bool reverseAttributes = false;
  std::string between = "\n";      // between top-level elements
  std::string insideWay = "\n  ";  // between the elements of a way
  std::string beforeWayEnd = "\n";
  // When set, the same text goes on both sides of '=', as in ref = "1".
  std::string aroundEquals;         // blanks around '='
  std::string betweenAttributes = " ";
  bool explicitEnds = false;       // <nd ref="1"></nd> instead of <nd ref="1"/>
  bool inlineGeometry = false;     // Overpass "out geom": coordinates in <nd>, no nodes
  bool extras = false;             // comments, declarations and an empty way around the map
};

struct Node {
  const char* id;
  const char* lat;
  const char* lon;
};
// Ids are the single digits 1 to 4 in order. map() relies on this to find a node by ref[0] - '1'.
const Node kNodes[] = {{"1", "47.01", "11.01"},
                       {"2", "47.02", "11.02"},
                       {"3", "47.03", "11.01"},
                       {"4", "47.01", "11.03"}};

struct Way {
  const char* id;
  std::vector<const char*> refs;
  std::vector<std::pair<const char*, const char*>> tags;  // values as written in the file
};
// Way 10 is an open three-point road, and way 11 is a closed forest whose first node repeats. Way
// 12 has no classifying tag, so two ways should remain. Tag values keep their entities as written.
const Way kWays[] = {
    {"10", {"1", "2", "3"}, {{"highway", "primary"}, {"name", "Haupt &amp; Neben"}, {"layer", "1"}}},
    {"11", {"1", "2", "4", "1"}, {{"landuse", "forest"}, {"name:de", "Wald &#x2013; S&#252;d"}}},
    {"12", {"3", "4"}, {{"name", "no class, dropped"}}},
};

// Renders the fixed map in one Layout. It holds a reference to that layout, which must outlive the
// Writer.
class Writer {
 public:
  explicit Writer(const Layout& layout) : mLayout(layout) {}

  // Builds one start tag. With empty set it closes the element itself, as "/>" or as an explicit
  // end tag; otherwise it leaves the element open for children and an end tag. For example,
  // element("nd", {{"ref", "1"}}) gives <nd ref="1"/> in the default layout.
  std::string element(const std::string& name, std::vector<Attribute> attributes, bool empty = true) {
    if (mLayout.reverseAttributes) std::reverse(attributes.begin(), attributes.end());
    std::string text = "<" + name;
    for (const Attribute& a : attributes) {
      text += mLayout.betweenAttributes + a.name + mLayout.aroundEquals + "=" + mLayout.aroundEquals +
              mLayout.quote + a.value + mLayout.quote;
    }
    if (!empty) return text + ">";
    return mLayout.explicitEnds ? text + "></" + name + ">" : text + "/>";
  }

  // Writes the declaration, the optional extras, the osm root, the nodes (unless coordinates go
  // inline), each way with its nd and tag children, and the closing root. The layout's separators
  // go between them.
  std::string map() {
    const Layout& l = mLayout;
    std::string text = "<?xml version=" + std::string(1, l.quote) + "1.0" + l.quote + "?>" + l.between;
    if (l.extras) {
      // The entity value holds a quoted '>', and the comment holds text that looks like a node and
      // a way. Neither may change the two ways read.
      text += "<!DOCTYPE osm [ <!ENTITY x 'y>'> ]>" + l.between +
              "<!-- <node id='1' lat='0' lon='0'/> a remark about <way> -->" + l.between;
    }
    text += element("osm", {{"version", "0.6"}}, false) + l.between;
    // A self-closing way with no nodes or tags. It must yield nothing and must not take the nodes
    // after it.
    if (l.extras) text += element("way", {{"id", "9"}}) + l.between;  // an empty way
    if (!l.inlineGeometry) {
      for (const Node& node : kNodes) {
        // Node 2 gets a highway tag of its own as a child. No way may take that tag.
        if (l.extras && node.id[0] == '2') {
          // A node with tags of its own, which are not the way's.
          text += element("node", {{"id", node.id}, {"lat", node.lat}, {"lon", node.lon}}, false) +
                  element("tag", {{"k", "highway"}, {"v", "bus_stop"}}) + "</node>" + l.between;
          continue;
        }
        text += element("node", {{"id", node.id}, {"lat", node.lat}, {"lon", node.lon}}) + l.between;
      }
    }
    for (const Way& way : kWays) {
      text += element("way", {{"id", way.id}, {"version", "3"}}, false);
      for (const char* ref : way.refs) {
        std::vector<Attribute> attributes = {{"ref", ref}};
        if (l.inlineGeometry) {
          // Maps ref "1".."4" to indices 0..3, so the inline nd carries the same coordinates a
          // node element would.
          const Node& node = kNodes[ref[0] - '1'];
          attributes.push_back({"lat", node.lat});
          attributes.push_back({"lon", node.lon});
        }
        text += l.insideWay + element("nd", attributes);
      }
      // A comment naming the way's end sits inside the way; reading must continue past it to the
      // tags.
      if (l.extras) text += l.insideWay + "<!-- </way> -->";
      for (const auto& tag : way.tags) text += l.insideWay + element("tag", {{"k", tag.first}, {"v", tag.second}});
      text += l.beforeWayEnd + "</way>" + l.between;
    }
    return text + "</osm>" + l.between;
  }

 private:
  const Layout& mLayout;
};

Layout layout(const char* name) {
  Layout l;
  l.name = name;
  return l;
}

std::vector<Layout> layouts() {
  std::vector<Layout> all;
  all.push_back(layout("one element per line"));
  Layout oneLine = layout("the whole file on one line");
  // Empties all three separators, so nothing falls between elements.
  oneLine.between = oneLine.insideWay = oneLine.beforeWayEnd = "";
  all.push_back(oneLine);
  Layout wayOnOneLine = layout("each way on one line");
  wayOnOneLine.insideWay = " ";
  wayOnOneLine.beforeWayEnd = "";
  all.push_back(wayOnOneLine);
  Layout tagAndEnd = layout("the last tag and the way's end on one line");
  tagAndEnd.beforeWayEnd = "";
  all.push_back(tagAndEnd);
  Layout single = layout("single quotes, attributes in reverse order");
  single.quote = '\'';
  single.reverseAttributes = true;
  all.push_back(single);
  Layout split = layout("attributes split over lines, CRLF and tabs");
  split.betweenAttributes = "\r\n\t";
  split.aroundEquals = " ";
  split.between = "\r\n";
  split.insideWay = "\r\n\t\t";
  split.beforeWayEnd = "\r\n\t";
  all.push_back(split);
  Layout ends = layout("empty elements with end tags");
  ends.explicitEnds = true;
  all.push_back(ends);
  Layout geometry = layout("coordinates inline in nd (Overpass out geom)");
  geometry.inlineGeometry = true;
  all.push_back(geometry);
  Layout extras = layout("comments, a document type, an empty way and a node with tags");
  extras.extras = true;
  // With between empty, the declaration, document type, comment and root run together on one line.
  extras.between = "";
  all.push_back(extras);
  return all;
}

}  // namespace

TEST(OsmLayouts, EveryLayoutGivesTheSameMap) {
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    const std::string text = Writer(l).map();
    const std::vector<OsmWay> ways = readOsmMapText(text);
    // Way 12 has no class, so two ways remain. The full text is printed on failure.
    ASSERT_EQ(ways.size(), 2u) << text;

    const OsmWay& road = ways[0];
    EXPECT_EQ(road.feature, OsmFeature::PrimaryRoad);
    EXPECT_EQ(road.name, "Haupt & Neben");
    EXPECT_EQ(road.layer, 1);
    EXPECT_FALSE(road.area);
    ASSERT_EQ(road.points.size(), 3u);
    EXPECT_DOUBLE_EQ(road.points[0].latitude, 47.01);
    EXPECT_DOUBLE_EQ(road.points[1].longitude, 11.02);
    EXPECT_DOUBLE_EQ(road.points[2].latitude, 47.03);

    const OsmWay& forest = ways[1];
    EXPECT_EQ(forest.feature, OsmFeature::Forest);
    // The forest's only name tag is name:de, read with its numeric references turned into UTF-8.
    // The literal is split before "d" so that letter is not read as part of the preceding hex
    // escape.
    EXPECT_EQ(forest.name, "Wald \xE2\x80\x93 S\xC3\xBC" "d");
    EXPECT_TRUE(forest.area);
    ASSERT_EQ(forest.points.size(), 4u);
    EXPECT_DOUBLE_EQ(forest.points[2].longitude, 11.03);
    EXPECT_TRUE(forest.rings.empty());
  }
}

// The file reader cuts the text into blocks: a layout must not matter there
// either, also for tags that run across the blocks' borders.
TEST(OsmLayouts, FileAndTextGiveTheSameMap) {
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    std::string text = Writer(l).map();
    // About 3 MiB of filler nodes in front move the map across block borders.
    std::string filler;
    // Adds nodes until the filler reaches 3 MiB. The user value cycles through lengths 0 to 199,
    // so element ends fall at shifting offsets against the block borders.
    for (int i = 0; filler.size() < (3u << 20); ++i) {
      filler += "<node id='" + std::to_string(1000 + i) + "' lat='1' lon='2' user='" +
                std::string(i % 200, 'x') + "'/>";
    }
    // Inserts before the first "<node", or before the first "<way" in the inline-coordinates
    // layout, which writes no nodes.
    text.insert(text.find("<node") == std::string::npos ? text.find("<way") : text.find("<node"),
                filler);
    const std::string path = ::testing::TempDir() + "layout.osm";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    const std::vector<OsmWay> fromFile = readOsmMap(path);
    const std::vector<OsmWay> fromText = readOsmMapText(text);
    ASSERT_EQ(fromFile.size(), 2u);
    ASSERT_EQ(fromText.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(fromFile[i].name, fromText[i].name);
      ASSERT_EQ(fromFile[i].points.size(), fromText[i].points.size());
      for (size_t k = 0; k < fromFile[i].points.size(); ++k) {
        EXPECT_EQ(fromFile[i].points[k].latitude, fromText[i].points[k].latitude);
      }
    }
  }
}

// Only structure decides. In case 6 the way restarted as way 4 has a single nd, so no way remains.
// In case 7 the way already closed survives text cut off inside a later node.
TEST(OsmLayouts, StructureDecidesNotLines) {
  struct Case {
    const char* what;
    const char* text;
    size_t ways;
  } cases[] = {
      {"a self-closing way does not swallow the nodes after it",
       "<way id='9'/><node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
       "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way>",
       1},
      {"an element split inside its name's attributes",
       "<node id='1'\nlat='1'\nlon='1'\n/><node\nid='2' lat='2' lon='2'/><way\nid='3'\n><nd\nref='1'"
       "/><nd ref\n=\n'2'/><tag\nk='highway'\nv='primary'\n/></way\n>",
       1},
      {"a '>' inside a value does not end the tag",
       "<node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
       "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='name' v='a > b /> c'/>"
       "<tag k='highway' v='primary'/></way>",
       1},
      {"a way in a comment is no way",
       "<node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
       "<!-- <way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way> -->",
       0},
      {"a way still open at the end is dropped",
       "<node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
       "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/>",
       0},
      {"a way start inside a way starts it again",
       "<node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
       "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/>"
       "<way id='4'><nd ref='1'/><tag k='highway' v='primary'/></way>",
       0},
      {"the text ends inside a tag",
       "<node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
       "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way><node id='5' la",
       1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readOsmMapText(c.text).size(), c.ways) << c.what;
  }
  // The name with its '>' is read whole.
  EXPECT_EQ(readOsmMapText(cases[2].text)[0].name, "a > b /> c");
}
