// The tracks the map download tests plan and fetch maps for.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Track.h"
#include "WayPoint.h"

namespace download_test {

// A track through the given latitude/longitude pairs, without heights or
// times.
inline std::unique_ptr<Track> makeTrack(const std::vector<std::pair<double, double>>& points) {
  auto track = std::make_unique<Track>();
  for (const auto& [lat, lon] : points) {
    auto* point = new WayPoint;
    point->setLatitude(lat);
    point->setLongitude(lon);
    track->addWayPoint(point);
  }
  return track;
}

}  // namespace download_test
