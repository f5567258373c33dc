/*
 * Tests AnalyzeTrackData, which turns one track of a document into a linked list whose first item
 * holds a nodes_header_t summary (node count, bounds, height range, time span, speed range, flags)
 * and whose later items each hold a gps_node_t. documentWith builds single-track documents point
 * by point, and TrackData frees the list through FreeTrackData. The cases cover bounds, node
 * seconds, speeds in km/h, times running backwards, missing heights and input with nothing to
 * analyse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "LogCapture.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// A null name leaves the point unnamed, and its node caption comes out empty.
struct PointSpec {
  double lat, lon, ele;
  long second;
  const char* name;
};

// Every point gets an elevation, even 0; tests that need points without a height clear it
// afterwards.
std::unique_ptr<Gpx> documentWith(std::initializer_list<PointSpec> points) {
  auto gpx = std::make_unique<Gpx>();
  auto* track = new Track();
  for (const PointSpec& p : points) {
    auto* point = new WayPoint();
    point->setLatitude(p.lat);
    point->setLongitude(p.lon);
    point->setElevation(p.ele);
    point->setSecond(p.second);
    if (p.name) point->setName(p.name);
    track->addWayPoint(point);
  }
  gpx->addTrack(track);
  return gpx;
}

// Frees the whole list with FreeTrackData, the counterpart of AnalyzeTrackData, when a TrackData
// goes out of scope.
struct ListDeleter {
  void operator()(list_item_t* list) const { FreeTrackData(list); }
};
using TrackData = std::unique_ptr<list_item_t, ListDeleter>;

// The first item of the list holds the header; nodes start at its next item.
const nodes_header_t& header(const TrackData& data) {
  return *static_cast<nodes_header_t*>(data->data);
}

// One kilometre north of the equator, as Vincenty measures it.
const double kOneKmNorth = 1000.0 / 110574.3886;

}  // namespace

TEST(TrackAnalysis, HeaderAndNodes) {
  auto gpx = documentWith({{47.0, 11.0, 500, 1000, "start"},
                           {47.2, 10.8, 650, 1060, nullptr},
                           {46.9, 11.3, 480, 1200, "end"}});
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  const nodes_header_t& h = header(data);
  EXPECT_EQ(h.nodes, 3);
  EXPECT_EQ(h.min_latitude, 46.9);
  EXPECT_EQ(h.max_latitude, 47.2);
  EXPECT_EQ(h.min_longitude, 10.8);
  EXPECT_EQ(h.max_longitude, 11.3);
  EXPECT_EQ(h.min_height, 480);
  EXPECT_EQ(h.max_height, 650);
  // base_second and stop_second are the absolute seconds of the first and last point, while node
  // seconds below count from base_second: 1060 - 1000 = 60, 1200 - 1000 = 200.
  EXPECT_EQ(h.base_second, 1000);
  EXPECT_EQ(h.stop_second, 1200);
  EXPECT_EQ(h.wp_flags, 1 | 2 | 4);
  EXPECT_EQ(h.current_node_id, 1);
  EXPECT_EQ(h.display_resolution, 2700000);
  EXPECT_EQ(h.display_width, 400);
  EXPECT_EQ(h.display_height, 300);
  // The legs take 60 s and 140 s over different distances, so the two speeds differ and both are
  // above zero.
  EXPECT_GT(h.max_speed, h.min_speed);
  EXPECT_GT(h.min_speed, 0);

  long id = 0;
  const char* captions[] = {"start", "", "end"};
  const long seconds[] = {0, 60, 200};
  for (list_item_t* item = data->next; item; item = item->next) {
    const auto* node = static_cast<gps_node_t*>(item->data);
    EXPECT_EQ(node->id, id + 1);
    EXPECT_EQ(node->second, seconds[id]);
    EXPECT_STREQ(node->info->caption, captions[id]);
    EXPECT_EQ(item->prev->next, item);
    ++id;
  }
  EXPECT_EQ(id, 3);
  // The document had no bounds: they are taken from the track.
  EXPECT_EQ(gpx->getMinLatitude(), 46.9);
  EXPECT_EQ(gpx->getMaxLongitude(), 11.3);
}

TEST(TrackAnalysis, SpeedOfAKilometreInHundredSeconds) {
  // 1000 m in 100 s is 10 m/s, times 3.6 is 36 km/h; with a single leg it is both the minimum and
  // the maximum.
  auto gpx = documentWith({{0, 0, 0, 5000, nullptr}, {kOneKmNorth, 0, 0, 5100, nullptr}});
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_NEAR(header(data).min_speed, 36.0, 0.01);
  EXPECT_NEAR(header(data).max_speed, 36.0, 0.01);
}

TEST(TrackAnalysis, FlatTrackWithoutTimes) {
  auto gpx = documentWith({{1, 1, 200, 0, nullptr}, {1.01, 1, 200, 0, nullptr}, {1.02, 1, 200, 0, nullptr}});
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_EQ(header(data).wp_flags, 1) << "neither varying heights nor usable times";
  // Without usable times no speed is computed, so both stay 0.
  EXPECT_EQ(header(data).min_speed, 0);
  EXPECT_EQ(header(data).max_speed, 0);
}

TEST(TrackAnalysis, TimeGoingBackwardsStopsOnlyTheSpeedPass) {
  LogCapture log;
  // Seconds 100, 200, 150, 160: the third point is 50 s earlier. Only the first leg, 1 km in 100 s
  // or 36 km/h, counts; the last leg, 7 km in 10 s or 2520 km/h, would be the maximum otherwise.
  auto gpx = documentWith({{0, 0, 1, 100, nullptr},
                           {kOneKmNorth, 0, 2, 200, nullptr},
                           {2 * kOneKmNorth, 0, 3, 150, nullptr},
                           {9 * kOneKmNorth, 0, 4, 160, nullptr}});
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_TRUE(log.contains("warn: Next waypoint comes from the past. Invalid GPX-data\n"));
  EXPECT_EQ(header(data).wp_flags & 4, 0) << "times are no longer usable";
  EXPECT_NEAR(header(data).max_speed, 36.0, 0.01) << "speeds after the fault are not counted";
  // Node count and bounds still take in all four points.
  EXPECT_EQ(header(data).nodes, 4);
  EXPECT_EQ(header(data).max_latitude, 9 * kOneKmNorth);
}

TEST(TrackAnalysis, MinimumSpeedStaysZeroWhenSecondPointHasNoSpeed) {
  // The first leg covers 0 m in 50 s, and its speed of 0 stays the minimum though the next leg
  // runs at 36 km/h.
  auto gpx = documentWith({{0, 0, 0, 100, nullptr},
                           {0, 0, 0, 150, nullptr},  // standing still
                           {kOneKmNorth, 0, 0, 250, nullptr}});
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_EQ(header(data).min_speed, 0);
  EXPECT_NEAR(header(data).max_speed, 36.0, 0.01);
}

TEST(TrackAnalysis, BoundsFromTheFileAreKept) {
  auto gpx = documentWith({{10, 10, 0, 0, nullptr}});
  // Only the minimum latitude is set, yet none of the bounds are taken from the track: the maximum
  // stays 0 instead of 10.
  gpx->setMinLatitude(5);
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_EQ(gpx->getMinLatitude(), 5);
  EXPECT_EQ(gpx->getMaxLatitude(), 0);
}

TEST(TrackAnalysis, NothingToAnalyse) {
  // A null document, a track without points and indices outside the document all give null, so
  // there is nothing to free.
  EXPECT_EQ(AnalyzeTrackData(nullptr, 0), nullptr);
  auto gpx = documentWith({});
  EXPECT_EQ(AnalyzeTrackData(gpx.get(), 0), nullptr) << "a track without points";
  EXPECT_EQ(AnalyzeTrackData(gpx.get(), 1), nullptr);
  EXPECT_EQ(AnalyzeTrackData(gpx.get(), -1), nullptr);
}


// Steps of a kilometre along the equator, some at latitudes where the
// ellipsoidal formula used to divide by zero: every speed is finite.
TEST(TrackAnalysis, SpeedsNearTheEquatorAreNumbers) {
  // At the equator a step of 0.001 degree in longitude is about 111.3 m and 0.01 degree about
  // 1113.2 m; each over 10 s, times 3.6 for km/h, gives the expected minimum and maximum.
  auto gpx = documentWith({{0.0000001, 10.0, 0, 100, nullptr},
                           {0.0000001, 10.001, 0, 110, nullptr},
                           {0.0000001, 10.011, 0, 120, nullptr}});
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_NEAR(header(data).min_speed, 111.319491 * 0.36, 1e-3);
  EXPECT_NEAR(header(data).max_speed, 1113.19491 * 0.36, 1e-2);
}

// Only points with a height count for the height range.
TEST(TrackAnalysis, HeightRangeFromPointsWithAHeight) {
  auto gpx = documentWith({{1, 1, 0, 100, nullptr}, {1.01, 1, 420, 110, nullptr},
                           {1.02, 1, 0, 120, nullptr}, {1.03, 1, 380, 130, nullptr}});
  Track* track = gpx->getTrack(0);
  // Points 0 and 2 lose their height, so their 0 must not pull the minimum down.
  track->getWayPoint(0)->clearElevation();
  track->getWayPoint(2)->clearElevation();
  TrackData data(AnalyzeTrackData(gpx.get(), 0));
  ASSERT_TRUE(data);
  EXPECT_EQ(header(data).min_height, 380);
  EXPECT_EQ(header(data).max_height, 420);
  EXPECT_TRUE(header(data).wp_flags & SX_WP_HEIGHTS_VARY);

  // With no height at all the range stays 0 to 0 and the varying-heights flag is not set.
  for (long i = 0; i < track->getWayPointCount(); ++i) track->getWayPoint(i)->clearElevation();
  TrackData none(AnalyzeTrackData(gpx.get(), 0));
  EXPECT_EQ(header(none).min_height, 0);
  EXPECT_EQ(header(none).max_height, 0);
  EXPECT_FALSE(header(none).wp_flags & SX_WP_HEIGHTS_VARY);
}
