// The value series the statistics graph can plot, one value per way point,
// each made once per track and kept with its pyramid (GraphPyramid) until
// another track is drawn. A new graph mode adds its value here.
#pragma once

#include <array>
#include <memory>

#include "GraphPyramid.h"

class Track;

enum class GraphValue { Height, Speed, HeartRate, Cadence, Count };

class TrackGraphSeries {
 public:
  // The series of `value` over `track` (made now when needed).
  const GraphPyramid& series(const Track& track, GraphValue value);
  // Forgets all series (the track changed in place or is gone).
  void forget();

  // The value of one point: its height (not a number when it has none);
  // the speed in km/h on the way to it (0 for the first point).
  static double valueAt(const Track& track, long index, GraphValue value);

 private:
  const Track* mTrack = nullptr;
  long mCount = 0;
  const void* mFirst = nullptr;
  const void* mLast = nullptr;
  std::array<std::unique_ptr<GraphPyramid>, static_cast<size_t>(GraphValue::Count)> mSeries;
};
