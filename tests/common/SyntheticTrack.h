// Builds tracks whose answers are known: points along a meridian at given
// speeds, with optional jitter of position and height, stops and gaps.
#pragma once

#include <cmath>
#include <memory>
#include <random>

#include "Track.h"
#include "WayPoint.h"

namespace synthetic {

// Metres of one degree of latitude on the sphere the analyses use.
constexpr double kMetresPerDegree = 6371000.0 * 3.141592653589793 / 180;

class TrackBuilder {
 public:
  explicit TrackBuilder(unsigned seed = 1) : mRandom(seed) {}

  // Noise added to every following point: uniform within ±metres.
  TrackBuilder& positionJitter(double metres) {
    mPositionJitter = metres;
    return *this;
  }
  TrackBuilder& heightJitter(double metres) {
    mHeightJitter = metres;
    return *this;
  }
  // `seconds` of travel at `kmh`, one point every `step` seconds, while the
  // true height changes linearly by `climb` metres.
  TrackBuilder& travel(double seconds, double kmh, double step = 1, double climb = 0) {
    const long count = std::lround(seconds / step);
    const double startHeight = mHeight;
    for (long i = 1; i <= count; ++i) {
      mSecond += static_cast<long>(step);
      mNorth += kmh / 3.6 * step;
      mHeight = startHeight + climb * i / count;
      add();
    }
    return *this;
  }
  // Standing still for `seconds`, a point every `step` seconds.
  TrackBuilder& stand(double seconds, double step = 1) { return travel(seconds, 0, step); }
  // A time gap without points (a device's auto-pause); the next point comes
  // `metres` further on, `seconds` later.
  TrackBuilder& gap(double seconds, double metres) {
    mSecond += static_cast<long>(seconds);
    mNorth += metres;
    add();
    return *this;
  }
  TrackBuilder& start() {
    add();
    return *this;
  }
  long lastSecond() const { return mSecond; }
  long firstSecond() const { return kStart; }
  Track& track() { return *mTrack; }
  std::unique_ptr<Track> take() { return std::move(mTrack); }

  static constexpr long kStart = 1700000000;

 private:
  double noise(double amplitude) {
    return amplitude > 0 ? std::uniform_real_distribution<double>(-amplitude, amplitude)(mRandom)
                         : 0.0;
  }
  void add() {
    auto* point = new WayPoint();
    const double lat = 50 + (mNorth + noise(mPositionJitter)) / kMetresPerDegree;
    const double east = noise(mPositionJitter);
    point->setLatitude(lat);
    point->setLongitude(10 + east / (kMetresPerDegree * std::cos(lat * 3.141592653589793 / 180)));
    point->setElevation(mHeight + noise(mHeightJitter));
    point->setSecond(mSecond);
    mTrack->addWayPoint(point);
  }

  std::mt19937 mRandom;
  std::unique_ptr<Track> mTrack = std::make_unique<Track>();
  double mPositionJitter = 0, mHeightJitter = 0;
  double mNorth = 0, mHeight = 100;
  long mSecond = kStart;
};

}  // namespace synthetic
