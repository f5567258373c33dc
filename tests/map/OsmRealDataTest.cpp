// Reads every .osm file of the shared test data (OSM API, JOSM, osmium and
// Overpass answers) and compares the kept ways with an independent reading
// by osmium: osmium parses the XML, the same class rules decide, and both
// must keep the same ways in the same order with the same names and points.
// The areas from relations are compared with osmium's own assembly of
// multipolygons ("osmium export"), class by class.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "OsmMapReader.h"
#include "SharedTestData.h"
#include "sorvexc_utf8.h"

namespace {

std::string testDataDir() { return sharedTestDataDir("osm"); }
std::vector<std::string> osmFiles() { return filesWithExtension(testDataDir(), ".osm"); }

// Files osmium does not read, with the reason; Trelvano's scanner reads them.
const std::map<std::string, std::string> kOsmiumRefuses = {
    {"gpsbabel_osm-data.osm", "osmium reads no OSM API 0.5 files"},
};

// OPL escapes characters as %<hex code point>%.
std::string unescapeOpl(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += text[i];
      continue;
    }
    sxAppendUtf8(out, static_cast<uint32_t>(std::stoul(text.substr(i + 1, close - i - 1), nullptr, 16)));
    i = close;
  }
  return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

struct ExpectedWay {
  OsmFeature feature;
  std::string name;
  size_t points;
  bool area;
};

// The ways Trelvano should keep, from osmium's OPL output; false when osmium
// fails.
bool readWithOsmium(const std::string& path, std::vector<ExpectedWay>& ways) {
  FILE* pipe = popen(("osmium cat '" + path + "' -f opl 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  std::unordered_map<std::string, bool> located;  // node id -> has a position
  std::string line;
  char buffer[1 << 16];
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    const std::vector<std::string> fields = split(line, ' ');
    if (!fields.empty() && fields[0][0] == 'n') {
      bool x = false, y = false;
      for (const std::string& field : fields) {
        if (field.size() > 1 && field[0] == 'x') x = true;
        if (field.size() > 1 && field[0] == 'y') y = true;
      }
      located[fields[0].substr(1)] = x && y;
    } else if (!fields.empty() && fields[0][0] == 'w') {
      OsmTags tags;
      std::vector<std::string> refs;
      for (const std::string& field : fields) {
        if (field[0] == 'T' && field.size() > 1) {
          for (const std::string& pair : split(field.substr(1), ',')) {
            const size_t equals = pair.find('=');
            if (equals != std::string::npos) {
              tags[unescapeOpl(pair.substr(0, equals))] = unescapeOpl(pair.substr(equals + 1));
            }
          }
        } else if (field[0] == 'N' && field.size() > 1) {
          for (const std::string& ref : split(field.substr(1), ',')) refs.push_back(ref.substr(1));
        }
      }
      const OsmFeature feature = classifyOsmWay(tags);
      size_t points = 0;
      for (const std::string& ref : refs) {
        const auto node = located.find(ref);
        if (node != located.end() && node->second) ++points;
      }
      if (feature != OsmFeature::None && points > 1) {
        std::string name = osmTag(tags, "name:de");
        if (name.empty()) name = osmTag(tags, "name");
        ways.push_back({feature, name, points, refs.size() > 2 && refs.front() == refs.back()});
      }
    }
    line.clear();
  }
  return pclose(pipe) == 0;
}

}  // namespace

TEST(OsmRealData, AgreesWithOsmium) {
  const std::vector<std::string> files = osmFiles();
  if (files.empty()) GTEST_SKIP() << "no shared OSM test data in " << testDataDir();
  if (system("osmium --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "osmium-tool is not installed";
  size_t compared = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    OsmMapStats stats;
    std::vector<OsmWay> ours = readOsmMap(testDataDir() + name, &stats);
    // The ways only: the areas from relations follow them.
    ASSERT_EQ(ours.size(), stats.ways + stats.relationFeatures.size());
    ours.resize(stats.ways);
    std::vector<ExpectedWay> theirs;
    if (!readWithOsmium(testDataDir() + name, theirs)) {
      EXPECT_TRUE(kOsmiumRefuses.count(name)) << "osmium failed on it";
      continue;
    }
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].feature, theirs[i].feature) << "way " << i;
      EXPECT_EQ(ours[i].name, theirs[i].name) << "way " << i;
      EXPECT_EQ(ours[i].points.size(), theirs[i].points) << "way " << i;
      EXPECT_EQ(ours[i].area, theirs[i].area) << "way " << i;
    }
    compared += ours.size();
  }
  EXPECT_GT(compared, 5000u) << "the large real files were compared";
}

// Class counts of the two large files as the comparison with osmium
// confirmed them: a guard that also runs where osmium is not installed.
// (Fewer roads than the files' highway ways: ways that reach beyond the
// extract keep fewer than two nodes and are dropped.)
TEST(OsmRealData, ClassCountsOfLargeFiles) {
  struct Case {
    const char* file;
    size_t ways;
    int motorways, localRoads, paths, waterAreas, buildings;
    size_t relationAreas;
  } cases[] = {{"krems.osm", 2310, 101, 239, 268, 36, 1195, 2},
               {"north-bayreuth.osm", 7270, 97, 457, 1175, 150, 4267, 4}};
  if (osmFiles().empty()) GTEST_SKIP() << "no shared OSM test data in " << testDataDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OsmMapStats stats;
    std::vector<OsmWay> ways = readOsmMap(testDataDir() + c.file, &stats);
    EXPECT_EQ(stats.relationFeatures.size(), c.relationAreas);
    ways.resize(stats.ways);
    std::map<OsmFeature, int> classes;
    for (const OsmWay& way : ways) ++classes[way.feature];
    EXPECT_EQ(ways.size(), c.ways);
    EXPECT_EQ(classes[OsmFeature::Motorway], c.motorways);
    EXPECT_EQ(classes[OsmFeature::LocalRoad], c.localRoads);
    EXPECT_EQ(classes[OsmFeature::Path], c.paths);
    EXPECT_EQ(classes[OsmFeature::WaterArea], c.waterAreas);
    EXPECT_EQ(classes[OsmFeature::Building], c.buildings);
  }
}

namespace {

// A JSON string literal at `at` (just after its opening quote); `at` moves
// past the closing quote.
std::string jsonString(const std::string& text, size_t& at) {
  std::string out;
  while (at < text.size() && text[at] != '"') {
    char c = text[at++];
    if (c != '\\') {
      out += c;
      continue;
    }
    c = text[at++];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        uint32_t code = std::stoul(text.substr(at, 4), nullptr, 16);
        at += 4;
        if (code >= 0xD800 && code < 0xDC00 && text.compare(at, 2, "\\u") == 0) {
          const uint32_t low = std::stoul(text.substr(at + 2, 4), nullptr, 16);
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          at += 6;
        }
        sxAppendUtf8(out, code);
        break;
      }
      default: out += c;
    }
  }
  ++at;
  return out;
}

// The areas osmium assembles from relations: relation id -> the tags of
// the relation, read from "osmium export" as GeoJSON text sequences.
bool osmiumRelationAreas(const std::string& path, std::map<int64_t, OsmTags>& areas) {
  // osmium export wants nodes, ways and relations each sorted by id (and
  // reads its input twice, so not from a pipe).
  const std::string sorted = ::testing::TempDir() + "osmium-sorted.osm";
  if (system(("osmium sort '" + path + "' -o '" + sorted + "' --overwrite 2>/dev/null").c_str()) != 0) {
    return false;
  }
  FILE* pipe = popen(("osmium export '" + sorted +
                      "' -f geojsonseq -a type,id --geometry-types=polygon -o - 2>/dev/null")
                         .c_str(),
                     "r");
  if (!pipe) return false;
  std::string line;
  char buffer[1 << 16];
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.back() != '\n') continue;
    const size_t properties = line.find("\"properties\":{");
    if (properties != std::string::npos && line.find("\"@type\":\"relation\"") != std::string::npos) {
      OsmTags tags;
      int64_t id = 0;
      size_t at = properties + 14;
      while (at < line.size() && line[at] == '"') {
        ++at;
        const std::string key = jsonString(line, at);
        ++at;  // ':'
        if (line[at] == '"') {
          ++at;
          tags[key] = jsonString(line, at);
        } else {
          size_t used = 0;
          if (key == "@id") id = std::stoll(line.substr(at), &used);
          at = line.find_first_of(",}", at);
        }
        if (line[at] == ',') ++at;
      }
      areas[id] = tags;
    }
    line.clear();
  }
  return pclose(pipe) == 0;
}

// The class a relation of these tags gets: multipolygons by their tags,
// boundary relations only when they draw a boundary.
OsmFeature relationClass(const OsmTags& tags) {
  const OsmFeature feature = classifyOsmWay(tags);
  if (osmTagIs(tags, "type", "boundary") && feature != OsmFeature::Boundary) return OsmFeature::None;
  return feature;
}

}  // namespace

// Trelvano's areas from relations against osmium's assembly, by class.
// osmium builds an area only when every member way is in the file and the
// rings close; Trelvano also draws the closed rings of a relation whose
// other members are missing (extracts cut large relations). So the
// relations Trelvano reports as open are counted apart: all others must be
// exactly the areas osmium builds (of a class Trelvano draws), relation by
// relation and class by class.
TEST(OsmRealData, RelationAreasAgreeWithOsmiumExport) {
  const std::vector<std::string> files = osmFiles();
  if (files.empty()) GTEST_SKIP() << "no shared OSM test data in " << testDataDir();
  if (system("osmium --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "osmium-tool is not installed";
  size_t compared = 0, partial = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    std::map<int64_t, OsmTags> osmium;
    if (!osmiumRelationAreas(testDataDir() + name, osmium)) {
      EXPECT_TRUE(kOsmiumRefuses.count(name)) << "osmium failed on it";
      continue;
    }
    OsmMapStats stats;
    const std::vector<OsmWay> ours = readOsmMap(testDataDir() + name, &stats);
    std::map<OsmFeature, int> oursByClass, osmiumByClass;
    std::map<int64_t, OsmFeature> oursComplete;
    for (const OsmMapStats::RelationFeature& r : stats.relationFeatures) {
      const bool open = std::count(stats.openRelations.begin(), stats.openRelations.end(), r.relation) > 0;
      if (open) {
        ++partial;
        EXPECT_EQ(osmium.count(r.relation), 0u)
            << "relation " << r.relation << " is open here but osmium built it";
        continue;
      }
      oursComplete[r.relation] = ours[r.index].feature;
      ++oursByClass[ours[r.index].feature];
    }
    for (const auto& [id, tags] : osmium) {
      const OsmFeature feature = relationClass(tags);
      if (feature == OsmFeature::None) continue;  // a class Trelvano does not draw
      ++osmiumByClass[feature];
      const auto found = oursComplete.find(id);
      if (found == oursComplete.end()) {
        ADD_FAILURE() << "osmium built relation " << id << ", Trelvano did not";
      } else {
        EXPECT_EQ(found->second, feature) << "relation " << id;
      }
    }
    EXPECT_EQ(oursByClass, osmiumByClass);
    for (const auto& entry : oursByClass) compared += entry.second;
  }
  EXPECT_GE(compared, 4u) << "areas from relations were compared";
  EXPECT_GE(partial, 3u) << "relations cut by the extracts were met";
}
