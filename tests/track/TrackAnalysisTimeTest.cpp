// The track analysis of a long track within its CTest timeout (set in
// CMakeLists.txt). Linear, 400 000 nodes take well under a second even
// with the sanitizers; walking the list for every append (quadratic) takes
// 8 * 10^10 steps, minutes on any machine.
#include <gtest/gtest.h>

#include <memory>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "Track.h"
#include "WayPoint.h"

TEST(TrackAnalysis, LargeTrackIsAnalysedInLinearTime) {
  constexpr long kPoints = 400000;
  auto gpx = std::make_unique<Gpx>();
  auto* track = new Track();
  for (long i = 0; i < kPoints; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(48 + i * 1e-5);
    point->setSecond(1000 + i);
    track->addWayPoint(point);
  }
  gpx->addTrack(track);
  list_item_t* list = AnalyzeTrackData(gpx.get(), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(static_cast<nodes_header_t*>(list->data)->nodes, kPoints);
  long nodes = 0;
  for (list_item_t* item = list->next; item; item = item->next) ++nodes;
  EXPECT_EQ(nodes, kPoints);
  FreeTrackData(list);
}
