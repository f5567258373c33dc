// Areas from multipolygon and boundary relations: joining member ways into
// rings, the relation's class and flags, and the point for its label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OsmMultipolygon.h"
#include "OsmMapReader.h"

namespace {

using Points = std::vector<OsmPoint>;

// Whether the point lies inside the rings by the even-odd rule.
bool insideEvenOdd(const OsmPoint& p, const Points& points, const std::vector<uint32_t>& ends) {
  // Casts a ray from p toward larger longitude and flips the answer at each ring edge it crosses,
  // so a point inside an outer ring and also inside a hole crosses twice and comes out false.
  bool inside = false;
  // ends holds the exclusive end index of each ring in points, counted from the start of points:
  // ends {5, 10} means ring 0 is points 0..4 and ring 1 is points 5..9; begin takes the previous
  // end after each ring.
  for (size_t r = 0, begin = 0; r < ends.size(); begin = ends[r], ++r) {
    // Each ring repeats its first point at the end, so the pairs i, i + 1 already include the
    // closing edge and no wrap-around is needed.
    for (size_t i = begin; i + 1 < ends[r]; ++i) {
      const OsmPoint& a = points[i];
      const OsmPoint& b = points[i + 1];
      // The edge counts only when its ends lie on different sides of p's latitude; the strict >
      // makes a corner exactly on that latitude count for one edge only, and an edge of constant
      // latitude never passes, so the division below never divides by zero.
      if ((a.latitude > p.latitude) != (b.latitude > p.latitude)) {
        // This is the longitude where the edge meets p's latitude: for the edge {0, 0} to {10, 10}
        // and p at latitude 4 it is 0 + 4 / 10 * 10 = 4.
        const double x = a.longitude + (p.latitude - a.latitude) / (b.latitude - a.latitude) *
                                           (b.longitude - a.longitude);
        // Only crossings east of p count toward the parity.
        if (p.longitude < x) inside = !inside;
      }
    }
  }
  return inside;
}

// Each span holds only the pointer and size of a member vector, so the members must stay alive
// while the spans are used; the temporaries passed in the tests live until joinOsmRings returns at
// the end of the full expression.
std::vector<OsmPointSpan> spans(const std::vector<Points>& members) {
  std::vector<OsmPointSpan> out;
  for (const Points& m : members) out.push_back({m.data(), m.size()});
  return out;
}

// A square ring 0..10 split into four sides A (bottom), B (right), C (top),
// D (left), each written from corner to corner counter-clockwise.
const Points kA = {{0, 0}, {0, 5}, {0, 10}};
// Each side begins at the point where the one before it ends, so A, B, C, D chain from {0, 0} back
// to {0, 0}; A and D carry a middle point, giving six distinct points in all.
const Points kB = {{0, 10}, {10, 10}};
const Points kC = {{10, 10}, {10, 0}};
const Points kD = {{10, 0}, {5, 0}, {0, 0}};

// Takes its argument by value, so the shared sides above stay unchanged.
Points reversed(Points p) {
  std::reverse(p.begin(), p.end());
  return p;
}

}  // namespace

// The joined ring must be the same square whatever the order and direction of the members; only
// its start and direction may differ between cases.
TEST(OsmRings, MembersJoinInAnyOrderAndDirection) {
  struct Case {
    const char* what;
    std::vector<Points> members;
  } cases[] = {
      {"in order", {kA, kB, kC, kD}},
      {"shuffled", {kC, kA, kD, kB}},
      {"some reversed", {kA, reversed(kB), kC, reversed(kD)}},
      {"all reversed and shuffled", {reversed(kD), reversed(kB), reversed(kA), reversed(kC)}},
      {"the first member reversed", {reversed(kA), kB, kC, kD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OsmRings rings = joinOsmRings(spans(c.members));
    EXPECT_EQ(rings.openMembers, 0u);
    ASSERT_EQ(rings.ends.size(), 1u);
    // The four members hold ten points; each corner shared by two members is kept once, leaving
    // six plus the repeated start.
    ASSERT_EQ(rings.points.size(), 7u) << "six corners and the first again";
    EXPECT_EQ(rings.points.front().latitude, rings.points.back().latitude);
    EXPECT_EQ(rings.points.front().longitude, rings.points.back().longitude);
    // Every corner of the square once, each next to its neighbours.
    Points corners(rings.points.begin(), rings.points.end() - 1);
    for (const OsmPoint& expected : {OsmPoint{0, 0}, OsmPoint{0, 5}, OsmPoint{0, 10},
                                     OsmPoint{10, 10}, OsmPoint{10, 0}, OsmPoint{5, 0}}) {
      EXPECT_EQ(std::count_if(corners.begin(), corners.end(),
                              [&](const OsmPoint& p) {
                                return p.latitude == expected.latitude &&
                                       p.longitude == expected.longitude;
                              }),
                1)
          << expected.latitude << "," << expected.longitude;
    }
    // The step is the sum of the absolute coordinate differences; between neighbours it is 5 or
    // 10, while a jump across the square, such as {0, 5} to {10, 0}, would be 15.
    for (size_t i = 0; i + 1 < rings.points.size(); ++i) {
      const double step = std::abs(rings.points[i].latitude - rings.points[i + 1].latitude) +
                          std::abs(rings.points[i].longitude - rings.points[i + 1].longitude);
      EXPECT_LE(step, 10) << "a jump across the square at " << i;
    }
  }
}

TEST(OsmRings, ClosedMembersOpenChainsAndDegenerateRings) {
  // The island closes itself: four points, the first and last equal.
  const Points island = {{4, 4}, {4, 6}, {6, 6}, {4, 4}};
  const Points stray = {{20, 20}, {21, 21}};
  // Its first and last points match, but it has only two distinct corners, so it encloses nothing.
  const Points twoPointLoop = {{30, 30}, {31, 31}, {30, 30}};
  // The trailing {} is an empty member way.
  const OsmRings rings = joinOsmRings(spans({kA, island, kB, stray, kC, twoPointLoop, kD, {}}));
  ASSERT_EQ(rings.ends.size(), 2u);
  EXPECT_EQ(rings.ends[0], 4u) << "the island closes itself and comes first";
  // Ring ends count from the start of points: the island's 4 points plus the square's 7 give 11.
  EXPECT_EQ(rings.ends[1], 11u);
  EXPECT_EQ(rings.openMembers, 3u) << "the stray way, the loop of two corners and the empty way";

  // Three sides of the square never close.
  const OsmRings open = joinOsmRings(spans({kA, kB, kC}));
  EXPECT_TRUE(open.ends.empty());
  EXPECT_EQ(open.openMembers, 3u);
}

TEST(OsmRings, InteriorPointAvoidsHoles) {
  // A ring around a large hole that fills its middle (a lake with a big
  // island): the mean of the corners lies in the hole, the label point must not.
  const Points outer = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const Points hole = {{1, 3}, {1, 9}, {9, 9}, {9, 3}, {1, 3}};
  Points points = outer;
  points.insert(points.end(), hole.begin(), hole.end());
  // The outer ring is points 0..4, the hole points 5..9.
  const std::vector<uint32_t> ends = {5, 10};
  const OsmPoint label = osmInteriorPoint(points, ends);
  EXPECT_TRUE(insideEvenOdd(label, points, ends)) << label.latitude << "," << label.longitude;
  // {5, 5} lies inside the outer ring and inside the hole, which the even-odd rule counts as
  // outside.
  EXPECT_FALSE(insideEvenOdd({5, 5}, points, ends)) << "the mean is in the hole";

  // An L-shaped ring whose corner mean lies outside it.
  const Points l = {{0, 0}, {0, 10}, {1, 10}, {1, 1}, {10, 1}, {10, 0}, {0, 0}};
  // The corner mean here is 22 / 6, about 3.67, in both coordinates, which lies outside both arms
  // of the L, each only one unit wide.
  const OsmPoint inL = osmInteriorPoint(l, {7});
  EXPECT_TRUE(insideEvenOdd(inL, l, {7})) << inL.latitude << "," << inL.longitude;

  // Two outer rings: the point lies in one of them.
  Points two = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {5, 5}, {5, 9}, {9, 9}, {9, 5}, {5, 5}};
  // The two rings enclose areas of 1 and 16.
  const OsmPoint inTwo = osmInteriorPoint(two, {5, 10});
  EXPECT_TRUE(insideEvenOdd(inTwo, two, {5, 10}));
  // Only the ring from 5 to 9 has latitudes above 5.
  EXPECT_GT(inTwo.latitude, 5) << "in the larger ring";
}

namespace {

// A lake of two open outer ways (one written backwards) around an island
// way that closes itself; all three member ways have no tags of their own.
const char* kLake = R"(<osm>
<node id='1' lat='47.00' lon='11.00'/><node id='2' lat='47.00' lon='11.10'/>
<node id='3' lat='47.10' lon='11.10'/><node id='4' lat='47.10' lon='11.00'/>
<node id='5' lat='47.04' lon='11.04'/><node id='6' lat='47.04' lon='11.06'/>
<node id='7' lat='47.06' lon='11.05'/>
<way id='10'><nd ref='1'/><nd ref='2'/><nd ref='3'/></way>
<way id='11'><nd ref='1'/><nd ref='4'/><nd ref='3'/></way>
<way id='12'><nd ref='5'/><nd ref='6'/><nd ref='7'/><nd ref='5'/></way>
<way id='13'><nd ref='1'/><nd ref='3'/><tag k='highway' v='track'/></way>
<relation id='100'>
  <member type='node' ref='7' role='label'/>
  <member type='way' ref='12' role='inner'/>
  <member type='way' ref='10' role='outer'/>
  <member type='way' ref='11' role='outer'/>
  <tag k='type' v='multipolygon'/><tag k='natural' v='water'/>
  <tag k='name' v='See &amp; Insel'/><tag k='layer' v='-1'/>
</relation>
</osm>)";

}  // namespace

TEST(OsmRelations, LakeWithIsland) {
  OsmMapStats stats;
  const std::vector<OsmWay> features = readOsmMapText(kLake, &stats);
  // Ways 10, 11 and 12 have no tags and serve only as members; way 13 is the track.
  ASSERT_EQ(features.size(), 2u) << "the track and the lake; the untagged members are not drawn";
  EXPECT_EQ(features[0].feature, OsmFeature::Path);
  // A plain way carries no ring ends.
  EXPECT_TRUE(features[0].rings.empty());

  const OsmWay& lake = features[1];
  EXPECT_EQ(lake.feature, OsmFeature::WaterArea);
  // The &amp; entity in the relation's name is decoded.
  EXPECT_EQ(lake.name, "See & Insel");
  EXPECT_EQ(lake.layer, -1);
  EXPECT_TRUE(lake.area);
  ASSERT_EQ(lake.rings.size(), 2u);
  // Ring ends are indexes into points: the island's nodes 5, 6, 7, 5 end at 4, and the shore
  // joined from ways 10 and 11 as nodes 1, 2, 3, 4, 1 adds five more, ending at 9.
  EXPECT_EQ(lake.rings[0], 4u) << "the island: three corners and the first again";
  EXPECT_EQ(lake.rings[1], 9u) << "the shore: four corners and the first again";
  // Nine points in all: the label member adds no point of its own.
  EXPECT_EQ(lake.points.size(), 9u);
  ASSERT_EQ(stats.relationFeatures.size(), 1u);
  EXPECT_EQ(stats.relationFeatures[0].relation, 100);
  // index is the position in the returned features: the lake follows the track because areas from
  // relations come after the ways.
  EXPECT_EQ(stats.relationFeatures[0].index, 1u);
  EXPECT_TRUE(stats.openRelations.empty());
  // stats.ways counts the drawn ways only, not the untagged members.
  EXPECT_EQ(stats.ways, 1u);
}

TEST(OsmRelations, WhichRelationsBecomeFeatures) {
  const std::string nodes =
      "<node id='1' lat='1' lon='1'/><node id='2' lat='1' lon='2'/><node id='3' lat='2' lon='2'/>"
      "<node id='4' lat='2' lon='1'/>";
  // A triangle of nodes 1, 2, 3 left without its closing tag so that each case can append tags;
  // node 4 is never used.
  const std::string ring = "<way id='10'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='1'/>";
  const std::string untagged = ring + "</way>";
  const std::string forestWay = ring + "<tag k='landuse' v='forest'/></way>";
  // Every relation has id 50 and the single member way 10; the role defaults to outer.
  auto relation = [](const std::string& tags, const std::string& role = "outer") {
    return "<relation id='50'><member type='way' ref='10' role='" + role + "'/>" + tags +
           "</relation>";
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<OsmFeature> expected;  // features in file order
  } cases[] = {
      {"a multipolygon takes the class of its tags", nodes + untagged +
           relation("<tag k='type' v='multipolygon'/><tag k='leisure' v='park'/>"),
       {OsmFeature::Grass}},
      {"old style: the tags on the outer way, none on the relation", nodes + forestWay +
           relation("<tag k='type' v='multipolygon'/>"),
       {OsmFeature::Forest}},
      {"a boundary relation draws a boundary", nodes + untagged +
           relation("<tag k='type' v='boundary'/><tag k='boundary' v='administrative'/>"),
       {OsmFeature::Boundary}},
      {"a boundary relation of another class is left out", nodes + untagged +
           relation("<tag k='type' v='boundary'/><tag k='landuse' v='forest'/><tag k='boundary' v='x'/>"),
       {}},
      {"a multipolygon with a boundary tag", nodes + untagged +
           relation("<tag k='type' v='multipolygon'/><tag k='boundary' v='protected_area'/>"),
       {OsmFeature::Boundary}},
      {"other relation types are no areas", nodes + untagged +
           relation("<tag k='type' v='route'/><tag k='landuse' v='forest'/>"),
       {}},
      {"an empty role counts as outer", nodes + untagged +
           relation("<tag k='type' v='multipolygon'/><tag k='natural' v='water'/>", ""),
       {OsmFeature::WaterArea}},
      {"other roles are no part of the area", nodes + untagged +
           relation("<tag k='type' v='multipolygon'/><tag k='natural' v='water'/>", "subarea"),
       {}},
      {"a relation still open at the end is dropped", nodes + untagged +
           "<relation id='50'><member type='way' ref='10' role='outer'/><tag k='type' v='multipolygon'/>"
           "<tag k='natural' v='water'/>",
       {}},
      {"a self-closing relation has no members", nodes + untagged + "<relation id='50'/>", {}},
  };
  // Apart from the forest case, way 10 is untagged and yields no feature of its own, so the
  // classes listed come from the relation alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<OsmWay> features = readOsmMapText(c.text);
    std::vector<OsmFeature> classes;
    for (const OsmWay& f : features) classes.push_back(f.feature);
    EXPECT_EQ(classes, c.expected);
  }
  // The boundary relation's flag comes from its own tags.
  const std::vector<OsmWay> boundary = readOsmMapText(
      nodes + untagged + relation("<tag k='type' v='boundary'/><tag k='boundary' v='administrative'/>"));
  // Only the relation becomes a feature here.
  ASSERT_EQ(boundary.size(), 1u);
  EXPECT_TRUE(boundary[0].boundary);
  // The triangle of way 10 gives the single ring.
  EXPECT_EQ(boundary[0].rings.size(), 1u);
}

TEST(OsmRelations, RingsThatCannotCloseAreLeftOutAndNoted) {
  const std::string nodes =
      "<node id='1' lat='1' lon='1'/><node id='2' lat='1' lon='2'/><node id='3' lat='2' lon='2'/>"
      "<node id='4' lat='2' lon='1'/><node id='5' lat='3' lon='3'/>";
  // Way 10 is a closed triangle; ways 11 and 12 chain nodes 3, 4, 5, which never return to 3.
  const std::string ways =
      "<way id='10'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='1'/></way>"
      "<way id='11'><nd ref='3'/><nd ref='4'/></way>"
      "<way id='12'><nd ref='4'/><nd ref='5'/></way>";
  const std::string text =
      nodes + ways +
      // 60: a closed ring and an open chain; 61: only open chains; 62: a
      // member way that is not in the file.
      "<relation id='60'><member type='way' ref='10' role='outer'/><member type='way' ref='11' role='outer'/>"
      "<tag k='type' v='multipolygon'/><tag k='landuse' v='meadow'/></relation>"
      "<relation id='61'><member type='way' ref='11' role='outer'/><member type='way' ref='12' role='outer'/>"
      "<tag k='type' v='multipolygon'/><tag k='landuse' v='meadow'/></relation>"
      "<relation id='62'><member type='way' ref='10' role='outer'/><member type='way' ref='99' role='inner'/>"
      "<tag k='type' v='multipolygon'/><tag k='landuse' v='meadow'/></relation>";
  OsmMapStats stats;
  const std::vector<OsmWay> features = readOsmMapText(text, &stats);
  // Relation 61 forms no ring at all and yields no feature.
  ASSERT_EQ(features.size(), 2u) << "60 and 62 with their closed ring";
  for (const OsmWay& f : features) {
    EXPECT_EQ(f.rings.size(), 1u);
    // Four points: the triangle 1, 2, 3 and node 1 again.
    EXPECT_EQ(f.points.size(), 4u);
  }
  // openRelations lists the relations kept with some member outside their rings, unjoined or
  // missing from the file; droppedRelations lists those left without any ring.
  EXPECT_EQ(stats.openRelations, (std::vector<int64_t>{60, 62}));
  EXPECT_EQ(stats.droppedRelations, (std::vector<int64_t>{61}));
}

TEST(OsmRelations, MembersWithTheirOwnCoordinates) {
  // Overpass "out geom": the member ways carry their points.
  const char* text = R"(<osm><relation id='7'>
    <member type='way' ref='1' role='outer'><nd lat='1' lon='1'/><nd lat='1' lon='2'/><nd lat='2' lon='2'/></member>
    <member type='way' ref='2' role='outer'>
      <nd lat='2' lon='2'/><nd lat='2' lon='1'/><nd lat='1' lon='1'/>
    </member>
    <member type='node' ref='5' role='label'><nd lat='9' lon='9'/></member>
    <tag k='type' v='multipolygon'/><tag k='landuse' v='residential'/></relation></osm>)";
  const std::vector<OsmWay> features = readOsmMapText(text);
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].feature, OsmFeature::ResidentialArea);
  ASSERT_EQ(features[0].rings.size(), 1u);
  // The two members share their end points {1, 1} and {2, 2}, so six points join into four corners
  // plus the repeated start.
  EXPECT_EQ(features[0].points.size(), 5u);
  // The nd inside the node member has latitude 9, which must not become part of the ring.
  for (const OsmPoint& p : features[0].points) EXPECT_LT(p.latitude, 3) << "the label node is no corner";
}
