// The value series the statistics graph can plot, one value per way point,
// each made once per track and kept with its pyramid (GraphPyramid) until
// another track is drawn; and the track's summary, whose figures the
// graph's maximum label reads, kept likewise. A new graph mode adds its
// value here.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "GraphPyramid.h"
#include "TrackSummary.h"

class Track;

enum class GraphValue { Height, Speed, HeartRate, Cadence, Count };

class TrackGraphSeries {
 public:
  // The series of `value` over `track` (made now when needed).
  const GraphPyramid& series(const Track& track, GraphValue value);
  // The summary of the whole track (made now when needed).
  const TrackSummary& summary(const Track& track);
  // Forgets all series and the summary (the track changed in place or is
  // gone).
  void forget();

  // The value of one point: its height (not a number when it has none);
  // the speed in km/h on the way to it (0 for the first point).
  static double valueAt(const Track& track, long index, GraphValue value);

 private:
  // Forgets what was made for another track than `track`.
  void follow(const Track& track);

  const Track* mTrack = nullptr;
  long mCount = 0;
  const void* mFirst = nullptr;
  const void* mLast = nullptr;
  std::array<std::unique_ptr<GraphPyramid>, static_cast<size_t>(GraphValue::Count)> mSeries;
  std::optional<TrackSummary> mSummary;
};
