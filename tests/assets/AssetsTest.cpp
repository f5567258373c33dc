// The program's own data files: the images under data/images, the sample
// walk shown at start-up, and the track and map of the test tour. The
// window, the map view and the test tour load these by fixed names and rely
// on their sizes and contents; these tests say which file broke what.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "OsmMapReader.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// Built from TRELVANO_SOURCE_DIR, so the tests check the data files in the source tree.
const std::string kDataDir = std::string(TRELVANO_SOURCE_DIR) + "/data";

// Binary mode keeps every byte, so the PNG signature can be compared exactly. A file that cannot
// be opened yields an empty string, which the callers report as missing.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// With this deleter a Surface releases its cairo surface on every exit, including the early return
// of a failed ASSERT.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// On failure cairo returns a surface in an error state rather than null, so every caller checks
// cairo_surface_status before reading pixels.
Surface loadPng(const std::string& path) {
  return Surface(cairo_image_surface_create_from_png(path.c_str()));
}

// Alpha of pixel (x, y) of an ARGB32 surface.
int alphaAt(cairo_surface_t* s, int x, int y) {
  // Rows are stride bytes apart, and the stride can be larger than four times the width, so the
  // row start must use it.
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  // In an ARGB32 surface each pixel is one native-endian 32-bit word with alpha in the top byte.
  // The shift by 24 gives alpha from 0 to 255. The surface must be ARGB32 and (x, y) inside it.
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  return static_cast<int>(pixel >> 24);
}

// Counts the pixels of the rectangle [x0, x1) x [y0, y1) whose alpha is
// above `threshold`.
int countVisible(cairo_surface_t* s, int x0, int y0, int x1, int y1, int threshold = 0) {
  // With the default threshold of 0 every pixel that is not fully transparent counts. Subtracting
  // the result from the area therefore gives the fully transparent pixels.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (alphaAt(s, x, y) > threshold) ++n;
  return n;
}

// --- Images --------------------------------------------------------------------

struct ImageCase {
  // The name under data/images.
  const char* file;
  // The expected pixel width and height.
  int width;
  int height;
  bool icon;  // drawn on a transparent ground with some free space around
};

// Failure messages then name the image file instead of dumping the struct's bytes.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.file; }

// The sizes are those of the buttons and panels the images are shown in.
const ImageCase kImages[] = {
    {"logo.png", 190, 47, false},
    {"cursor_prev.png", 32, 30, true},
    {"cursor_next.png", 32, 30, true},
    {"signpost.png", 32, 30, true},
    {"mini_finish.png", 32, 30, true},
    {"zoom_in.png", 32, 30, true},
    {"zoom_out.png", 32, 30, true},
    {"angle_x_left.png", 32, 24, true},
    {"angle_x_right.png", 32, 24, true},
    {"angle_y_left.png", 32, 24, true},
    {"angle_y_right.png", 32, 24, true},
    {"angle_z_left.png", 32, 24, true},
    {"angle_z_right.png", 32, 24, true},
    {"flag_mark_a.png", 68, 24, true},
    {"flag_mark_b.png", 68, 24, true},
    {"flag_start.png", 32, 32, true},
    {"flag_finish.png", 32, 32, true},
    {"default_button.png", 48, 48, false},
};

class ImageFile : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFile, IsAPngOfTheButtonSizeWithVisibleArtwork) {
  const ImageCase& c = GetParam();
  const std::string path = kDataDir + "/images/" + c.file;
  const std::string bytes = readFile(path);
  ASSERT_GE(bytes.size(), 8u) << path << " is missing or empty";
  // The explicit length 8 compares exactly the eight signature bytes every PNG file begins with.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path << " is not a PNG file";

  Surface s = loadPng(path);
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS)
      << "cairo cannot load " << path << ": " << cairo_status_to_string(cairo_surface_status(s.get()));
  EXPECT_EQ(cairo_image_surface_get_width(s.get()), c.width) << path;
  EXPECT_EQ(cairo_image_surface_get_height(s.get()), c.height) << path;
  // This must stop the test here, because alphaAt reads the top byte as alpha and is only correct
  // for ARGB32 pixels.
  ASSERT_EQ(cairo_image_surface_get_format(s.get()), CAIRO_FORMAT_ARGB32)
      << path << " has no alpha channel; buttons and the map show it over their own ground";

  const int w = cairo_image_surface_get_width(s.get());
  const int h = cairo_image_surface_get_height(s.get());
  // At least one pixel in twenty must be more than half opaque. For a 32 by 30 icon that is 960 /
  // 20 = 48 pixels.
  const int visible = countVisible(s.get(), 0, 0, w, h, 128);
  EXPECT_GE(visible, w * h / 20) << path << " is (almost) fully transparent: " << visible
                                 << " of " << w * h << " pixels are more than half opaque";
  if (c.icon) {
    // An icon needs at least a fifth of its pixels fully transparent. For 32 by 30 that is 960 / 5
    // = 192.
    const int clear = w * h - countVisible(s.get(), 0, 0, w, h);
    EXPECT_GE(clear, w * h / 5) << path << " should leave its ground free around the symbol, but only "
                                << clear << " of " << w * h << " pixels are fully transparent";
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ImageFile, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                           // The test name is the file name without its extension and underscores.
                           // For example, cursor_prev.png becomes cursorprev.
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// The map view paints a flag with the middle of its bottom edge on the
// point, so the pole's foot must stand there.
class FlagImage : public ::testing::TestWithParam<const char*> {};

TEST_P(FlagImage, StandsOnTheMiddleOfItsBottomEdge) {
  const std::string path = kDataDir + "/images/" + GetParam();
  Surface s = loadPng(path);
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS) << path;
  const int w = cairo_image_surface_get_width(s.get());
  const int h = cairo_image_surface_get_height(s.get());
  // For a 32-pixel-wide flag, mid is 16. The foot window is then columns 14 to 17 of the bottom
  // three rows. Columns 0 to 9 and 22 to 31 must stay clear there.
  const int mid = w / 2;
  EXPECT_GT(countVisible(s.get(), mid - 2, h - 3, mid + 2, h, 128), 0)
      << path << ": nothing stands at the middle of the bottom edge";
  // The lower threshold of 40 also counts faint anti-aliased edges as ink at the sides.
  EXPECT_EQ(countVisible(s.get(), 0, h - 3, mid - 6, h, 40), 0)
      << path << ": the foot is not in the middle (ink at the bottom left)";
  EXPECT_EQ(countVisible(s.get(), mid + 6, h - 3, w, h, 40), 0)
      << path << ": the foot is not in the middle (ink at the bottom right)";
  // The pole rises straight above the foot.
  EXPECT_GT(countVisible(s.get(), mid - 2, h / 2, mid + 2, h / 2 + 1, 128), 0)
      << path << ": no pole above the foot";
}

INSTANTIATE_TEST_SUITE_P(Flags, FlagImage,
                         ::testing::Values("flag_start.png", "flag_finish.png", "flag_mark_a.png",
                                           "flag_mark_b.png"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// On a round trip start and finish are the same point; the two cloths wave
// to opposite sides so that both stay visible.
TEST(FlagImages, StartAndFinishWaveToOppositeSides) {
  Surface start = loadPng(kDataDir + "/images/flag_start.png");
  Surface finish = loadPng(kDataDir + "/images/flag_finish.png");
  ASSERT_EQ(cairo_surface_status(start.get()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_surface_status(finish.get()), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(start.get());
  const int h = cairo_image_surface_get_height(start.get());
  const int mid = w / 2;
  // Only the top halves are compared, where the cloths hang. The columns within two pixels of the
  // middle are left out, because that is where the pole stands.
  const int startLeft = countVisible(start.get(), 0, 0, mid - 2, h / 2, 128);
  const int startRight = countVisible(start.get(), mid + 2, 0, w, h / 2, 128);
  const int finishLeft = countVisible(finish.get(), 0, 0, mid - 2, h / 2, 128);
  const int finishRight = countVisible(finish.get(), mid + 2, 0, w, h / 2, 128);
  // std::max(1, ...) keeps the bound above zero. With no ink on the left, the right must still
  // have more than 4 visible pixels.
  EXPECT_GT(startRight, 4 * std::max(1, startLeft)) << "the start flag should wave to the right";
  EXPECT_GT(finishLeft, 4 * std::max(1, finishRight)) << "the finish flag should wave to the left";
}

// --- The sample walk -----------------------------------------------------------------

class SampleWalk : public ::testing::Test {
 protected:
  // The sample is read and parsed once and shared by every SampleWalk test. Tests that need a Gpx
  // check it for null first, because a missing file leaves it unset.
  static void SetUpTestSuite() {
    text = new std::string(readFile(kDataDir + "/sample/sample.gpx"));
    gpx = AnalyzeXmlBuf(text->c_str());
  }
  // Resetting to null leaves no dangling pointers if the suite is set up again, for example when
  // tests repeat.
  static void TearDownTestSuite() {
    delete gpx;
    gpx = nullptr;
    delete text;
    text = nullptr;
  }
  // This yields null unless the file holds exactly one track, so tests ASSERT on it instead of
  // dereferencing blindly.
  static const Track* track() { return gpx && gpx->getTrackCount() == 1 ? gpx->getTrack(0) : nullptr; }

  static std::string* text;
  static Gpx* gpx;
};
std::string* SampleWalk::text = nullptr;
Gpx* SampleWalk::gpx = nullptr;

TEST_F(SampleWalk, IsAGpx10TextOfAbout84KilobytesThatCanBeEmbedded) {
  ASSERT_FALSE(text->empty()) << "data/sample/sample.gpx is missing";
  EXPECT_GE(text->size(), 80000u);
  EXPECT_LE(text->size(), 88000u);
  EXPECT_EQ(text->find('\0'), std::string::npos) << "the text is embedded NUL-terminated; it may hold no NUL";
  EXPECT_NE(text->find("<gpx version=\"1.0\""), std::string::npos) << "the sample is a GPX 1.0 document";
  EXPECT_NE(gpx, nullptr) << "AnalyzeXmlBuf found no <gpx> in the sample";
}

TEST_F(SampleWalk, HoldsOneTrackActiveLogNumber9With730Points) {
  ASSERT_NE(gpx, nullptr);
  ASSERT_EQ(gpx->getTrackCount(), 1) << "the sample is one track, without routes or way points";
  const Track* t = gpx->getTrack(0);
  EXPECT_EQ(t->getTrackName(), "ACTIVE LOG");
  EXPECT_EQ(t->getTrackNumber(), 9);
  EXPECT_EQ(t->getWayPointCount(), 730);
  // Every point of the text reached the track: one segment, nothing lost.
  size_t points = 0;
  // The raw text is counted independently of the parser, so a point the parser dropped shows up as
  // a mismatch. Each search starts one character after the last match.
  for (size_t at = text->find("<trkpt "); at != std::string::npos; at = text->find("<trkpt ", at + 1)) ++points;
  EXPECT_EQ(points, 730u);
  size_t segments = 0;
  for (size_t at = text->find("<trkseg>"); at != std::string::npos; at = text->find("<trkseg>", at + 1)) ++segments;
  EXPECT_EQ(segments, 1u);
}

TEST_F(SampleWalk, EveryPointHasAnElevationAndAUtcTimeOneToTwentySecondsAfterTheLast) {
  const Track* t = track();
  ASSERT_NE(t, nullptr);
  ASSERT_GT(t->getWayPointCount(), 1);
  double minHeight = 1e9, maxHeight = -1e9;
  // previous is only read from point 1 on, after point 0 has set it.
  long previous = 0;
  for (long i = 0; i < t->getWayPointCount(); ++i) {
    const WayPoint* p = t->getWayPoint(i);
    SCOPED_TRACE("point " + std::to_string(i));
    ASSERT_FALSE(p->getTime().empty()) << "no <time>";
    EXPECT_EQ(p->getTime().back(), 'Z') << "time " << p->getTime() << " is not UTC";
    // A second count of zero or less is taken as a time that did not parse.
    ASSERT_GT(p->getSecond(), 0) << "time " << p->getTime() << " did not parse";
    if (i > 0) {
      const long step = p->getSecond() - previous;
      EXPECT_GE(step, 1) << "time does not increase";
      EXPECT_LE(step, 20) << "gap of " << step << " s";
    }
    previous = p->getSecond();
    EXPECT_GT(p->getElevation(), 0.0) << "missing or zero <ele>";
    EXPECT_LT(p->getElevation(), 3000.0);
    minHeight = std::min(minHeight, p->getElevation());
    maxHeight = std::max(maxHeight, p->getElevation());
  }
  EXPECT_GE(maxHeight - minHeight, 20.0) << "the walk should go up and down by tens of metres";
  EXPECT_LE(maxHeight - minHeight, 300.0);
  size_t elevations = 0;
  for (size_t at = text->find("<ele>"); at != std::string::npos; at = text->find("<ele>", at + 1)) ++elevations;
  EXPECT_EQ(elevations, 730u) << "every track point carries its own <ele>";
}

TEST_F(SampleWalk, LastsSeventyToEightyMinutesAtAWalkingPace) {
  const Track* t = track();
  ASSERT_NE(t, nullptr);
  const long n = t->getWayPointCount();
  ASSERT_GT(n, 1);
  // The duration runs from the first to the last point. 70 to 80 minutes is 4200 to 4800 s.
  const long seconds = t->getWayPoint(n - 1)->getSecond() - t->getWayPoint(0)->getSecond();
  EXPECT_GE(seconds, 70 * 60);
  EXPECT_LE(seconds, 80 * 60);

  double metres = 0;
  for (long i = 1; i < n; ++i) {
    const WayPoint* p = t->getWayPoint(i - 1);
    const WayPoint* q = t->getWayPoint(i);
    // This uses a flat-earth approximation: 111320 m per degree of latitude, with longitude scaled
    // by the cosine of the latitude. At 48 degrees the cosine is about 0.669, so 0.001 degrees of
    // longitude is about 74.5 m.
    const double dy = (q->getLatitude() - p->getLatitude()) * 111320.0;
    const double dx = (q->getLongitude() - p->getLongitude()) * 111320.0 * std::cos(q->getLatitude() * M_PI / 180);
    const double step = std::hypot(dx, dy);
    // dt is at least 1, so two points with the same second cannot divide by zero.
    const long dt = std::max(1L, q->getSecond() - p->getSecond());
    // m/s times 3.6 is km/h. For example, 40 m in 10 s is 14.4 km/h and fails the 12 km/h limit.
    EXPECT_LT(step / dt * 3.6, 12.0) << "a jump of " << step << " m in " << dt << " s at point " << i;
    metres += step;
  }
  // Distance over time. For example, 5000 m in 4500 s gives 5 / 1.25 = 4 km/h, inside 3 to 6.
  const double kmh = metres / 1000 / (seconds / 3600.0);
  EXPECT_GE(kmh, 3.0) << "average speed " << kmh << " km/h";
  EXPECT_LE(kmh, 6.0) << "average speed " << kmh << " km/h";
}

TEST_F(SampleWalk, BoundsArePresentAndHoldEveryPoint) {
  const Track* t = track();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(text->find("<bounds "), std::string::npos);
  EXPECT_LT(gpx->getMinLatitude(), gpx->getMaxLatitude());
  EXPECT_LT(gpx->getMinLongitude(), gpx->getMaxLongitude());
  // Not the whole world: a walk fits in a few kilometres.
  EXPECT_LT(gpx->getMaxLatitude() - gpx->getMinLatitude(), 0.1);
  EXPECT_LT(gpx->getMaxLongitude() - gpx->getMinLongitude(), 0.1);
  for (long i = 0; i < t->getWayPointCount(); ++i) {
    const WayPoint* p = t->getWayPoint(i);
    EXPECT_TRUE(p->getLatitude() >= gpx->getMinLatitude() && p->getLatitude() <= gpx->getMaxLatitude() &&
                p->getLongitude() >= gpx->getMinLongitude() && p->getLongitude() <= gpx->getMaxLongitude())
        << "point " << i << " (" << p->getLatitude() << ", " << p->getLongitude() << ") lies outside the bounds";
  }
}

// --- The test tour's track and map ----------------------------------------------------

struct Box {
  // The box starts inverted, so the first add sets all four limits. A box nothing was added to
  // contains no point.
  double minLat = 1e9, minLon = 1e9, maxLat = -1e9, maxLon = -1e9;
  void add(double lat, double lon) {
    minLat = std::min(minLat, lat);
    maxLat = std::max(maxLat, lat);
    minLon = std::min(minLon, lon);
    maxLon = std::max(maxLon, lon);
  }
  bool contains(double lat, double lon) const {
    return lat >= minLat && lat <= maxLat && lon >= minLon && lon <= maxLon;
  }
};

// The result is null when the file is missing or holds no <gpx>. The pointer owns what the
// analyzer returned.
std::unique_ptr<Gpx> readTestTrack() {
  return std::unique_ptr<Gpx>(AnalyzeXmlFile((kDataDir + "/test-track.gpx").c_str()));
}

// The box spans every point of every track, not just the first.
Box trackBox(const Gpx& gpx) {
  Box box;
  for (long t = 0; t < gpx.getTrackCount(); ++t) {
    const Track* track = gpx.getTrack(t);
    for (long i = 0; i < track->getWayPointCount(); ++i)
      box.add(track->getWayPoint(i)->getLatitude(), track->getWayPoint(i)->getLongitude());
  }
  return box;
}

TEST(TestTrack, HasTwoTracksTheFirstWithThreePointsOrMore) {
  std::unique_ptr<Gpx> gpx = readTestTrack();
  ASSERT_NE(gpx, nullptr) << "data/test-track.gpx is missing or holds no <gpx>";
  ASSERT_GE(gpx->getTrackCount(), 2);
  EXPECT_GE(gpx->getTrack(0)->getWayPointCount(), 3);
}

TEST(TestTrack, SecondTrackIsTimedWithHeights) {
  // The test tour sets marker A on point 1 and B on the last point of the
  // second track, so it needs more than two points there.
  std::unique_ptr<Gpx> gpx = readTestTrack();
  ASSERT_NE(gpx, nullptr);
  ASSERT_GE(gpx->getTrackCount(), 2);
  const Track* t = gpx->getTrack(1);
  ASSERT_GE(t->getWayPointCount(), 5);
  // Heights start inverted, so the first point sets both the minimum and the maximum.
  double minHeight = 1e9, maxHeight = -1e9;
  for (long i = 0; i < t->getWayPointCount(); ++i) {
    const WayPoint* p = t->getWayPoint(i);
    ASSERT_GT(p->getSecond(), 0) << "point " << i << " has no readable time";
    if (i > 0) {
      EXPECT_GT(p->getSecond(), t->getWayPoint(i - 1)->getSecond()) << "point " << i;
    }
    minHeight = std::min(minHeight, p->getElevation());
    maxHeight = std::max(maxHeight, p->getElevation());
  }
  EXPECT_GT(maxHeight - minHeight, 1.0) << "the heights should vary";
}

TEST(TestMap, IsWrittenOneElementPerLineNodesFirst) {
  const std::string text = readFile(kDataDir + "/test-map.osm");
  ASSERT_FALSE(text.empty()) << "data/test-map.osm is missing";
  std::istringstream lines(text);
  std::string line;
  bool wayseen = false;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Once any line opens a way, every later line that opens a node fails.
    if (line.find("<way") != std::string::npos) wayseen = true;
    EXPECT_FALSE(wayseen && line.find("<node") != std::string::npos) << "line " << number << ": a node after a way";
    EXPECT_EQ(line.find("='"), std::string::npos) << "line " << number << ": single-quoted attribute";
    // A closing tag counts as the one element of its line.
    EXPECT_LE(std::count(line.begin(), line.end(), '<'), 1) << "line " << number << ": more than one element";
  }
}

TEST(TestMap, YieldsSeveralWaysOfSeveralClasses) {
  const std::vector<OsmWay> ways = readOsmMap(kDataDir + "/test-map.osm");
  ASSERT_GE(ways.size(), 8u);
  // A set holds each class once, so the count for each wanted class is 0 or 1.
  std::set<OsmFeature> features;
  for (const OsmWay& way : ways) features.insert(way.feature);
  EXPECT_GE(features.size(), 8u) << "the map should show many kinds of ways";
  for (OsmFeature wanted : {OsmFeature::PrimaryRoad, OsmFeature::SecondaryRoad, OsmFeature::LocalRoad,
                            OsmFeature::Path, OsmFeature::Railway, OsmFeature::Waterway, OsmFeature::WaterArea,
                            OsmFeature::Forest, OsmFeature::Building}) {
    EXPECT_EQ(features.count(wanted), 1u) << "no way of feature class " << static_cast<int>(wanted);
  }
  const bool ampersand = std::any_of(ways.begin(), ways.end(), [](const OsmWay& w) {
    // The name must hold a bare ampersand and no &amp;, which shows the reader decoded the escape.
    return w.name.find(" & ") != std::string::npos && w.name.find("&amp;") == std::string::npos;
  });
  EXPECT_TRUE(ampersand) << "a name with an escaped '&' should be read back as '&'";
  const bool closedArea = std::any_of(ways.begin(), ways.end(),
                                      [](const OsmWay& w) { return w.feature == OsmFeature::WaterArea && w.area; });
  EXPECT_TRUE(closedArea) << "the pond should be a closed area";
}

TEST(TestMap, CoversTheTestTrack) {
  std::unique_ptr<Gpx> gpx = readTestTrack();
  ASSERT_NE(gpx, nullptr);
  const Box box = trackBox(*gpx);
  const std::vector<OsmWay> ways = readOsmMap(kDataDir + "/test-map.osm");
  size_t inside = 0;
  Box mapBox;
  for (const OsmWay& way : ways) {
    bool touches = false;
    for (const OsmPoint& p : way.points) {
      mapBox.add(p.latitude, p.longitude);
      // A way counts as reaching the track area if any one of its points lies inside the track's
      // box.
      touches = touches || box.contains(p.latitude, p.longitude);
    }
    if (touches) ++inside;
  }
  EXPECT_GE(inside, 5u) << "only " << inside << " map ways reach into the test track's area";
  // Every track of the file lies on the map.
  EXPECT_TRUE(mapBox.contains(box.minLat, box.minLon) && mapBox.contains(box.maxLat, box.maxLon))
      << "track area " << box.minLat << ".." << box.maxLat << ", " << box.minLon << ".." << box.maxLon
      << " is not inside the map area " << mapBox.minLat << ".." << mapBox.maxLat << ", " << mapBox.minLon
      << ".." << mapBox.maxLon;
}

}  // namespace
