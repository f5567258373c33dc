// A TrelvanoEngine for tests, without a window unless a test opens one: the
// view, cursor and map operations work on the engine's state alone (a
// missing control is skipped), with the canvas at its default size.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Gpx.h"
#include "HeadlessEngine.h"
#include "Track.h"
#include "TrelvanoEngine.h"
#include "WayPoint.h"

namespace apptest {

struct P {
  double lat, lon, ele;
  long second;
};

inline Track* makeTrack(std::initializer_list<P> points, const char* name = "Test") {
  auto* track = new Track();
  track->setTrackName(name);
  for (const P& p : points) {
    auto* point = new WayPoint();
    point->setLatitude(p.lat);
    point->setLongitude(p.lon);
    point->setElevation(p.ele);
    point->setSecond(p.second);
    track->addWayPoint(point);
  }
  return track;
}

// "Walk": `count` points going north-east, one minute apart, rising a metre
// a point from 500 m.
inline Track* makeWalk(int count = 40) {
  auto* track = new Track();
  track->setTrackName("Walk");
  for (int i = 0; i < count; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47.0 + 0.001 * i);
    point->setLongitude(11.0 + 0.0015 * i);
    point->setElevation(500 + i);
    point->setSecond(60L * i);
    track->addWayPoint(point);
  }
  return track;
}

// Registers the source tree's font before the engine's base opens it.
struct EngineFont {
  EngineFont() { guitest::useSourceTreeFont(); }
};

class EngineTest : public ::testing::Test {
 protected:
  EngineFont font;
  TrelvanoEngine engine;

  // Loads a document with the given tracks and shows track 0 with the
  // cursor on its first point.
  void show(std::initializer_list<Track*> tracks) {
    auto gpx = std::make_unique<Gpx>();
    for (Track* track : tracks) gpx->addTrack(track);
    engine.mGpx = std::move(gpx);
    engine.mPath = "/tracks/walk.gpx";
    engine.mSelectedTrack = 0;
    engine.setCursor(0);
  }
};

}  // namespace apptest
