// Made-up maps for the engine's map tests, and waiting for its map workers.
#pragma once

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "OsmMapReader.h"
#include "TrelvanoEngine.h"

namespace testtowns {

// A town dense enough that drawing a tile of it takes a worker a while:
// rows of small buildings, and a motorway across the view's box.
inline std::vector<OsmWay> denseTown() {
  std::vector<OsmWay> ways;
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 200; ++column) {
      OsmWay house;
      house.feature = OsmFeature::Building;
      const double lat = 47.0 + row * 0.0005, lon = 11.0 + column * 0.0005;
      house.points = {{lat, lon}, {lat + 0.0002, lon}, {lat + 0.0002, lon + 0.0003},
                      {lat, lon + 0.0003}, {lat, lon}};
      house.area = true;
      ways.push_back(std::move(house));
    }
  }
  OsmWay road;
  road.feature = OsmFeature::Motorway;
  road.points = {{47.1, 11.0}, {47.0, 11.1}};
  ways.push_back(std::move(road));
  return ways;
}


// Puts in the tiles the workers finish until the image is complete (at
// most 60 s).
inline bool waitForTheMap(TrelvanoEngine& engine) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!engine.mMapCacheTiles.complete()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine.advanceMapCache();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testtowns
