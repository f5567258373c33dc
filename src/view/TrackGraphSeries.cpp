/*
 * Keeps, for the one track it follows, a value series per GraphValue and the track's summary, each
 * made on first request and reused after. Both series() and summary() first call follow(), which
 * drops everything through forget() when the track differs from the last one seen. A series reads
 * each point through valueAt, fills sensor gaps for heart rate and cadence, and is then handed
 * over whole to a GraphPyramid.
 */
#include "TrackGraphSeries.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Track.h"
#include "TrackRenderer.h"
#include "WayPoint.h"

double TrackGraphSeries::valueAt(const Track& track, long index, GraphValue value) {
  switch (value) {
    case GraphValue::Height: {
      const WayPoint* point = track.getWayPoint(index);
      return point->hasElevation() ? point->getElevation()
                                   : std::numeric_limits<double>::quiet_NaN();
    }
    case GraphValue::Speed:
      return TrackRenderer::speedAt(track, index);
    case GraphValue::HeartRate:
      return track.getWayPoint(index)->getHeartRate();  // NaN without one
    case GraphValue::Cadence:
      return track.getWayPoint(index)->getCadence();
    case GraphValue::Count:
      break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

void TrackGraphSeries::forget() {
  mTrack = nullptr;
  for (auto& series : mSeries) series.reset();
  mSummary.reset();
}

void TrackGraphSeries::follow(const Track& track) {
  const long n = track.getWayPointCount();
  // A track counts as the same while its address, its point count and the addresses of its first
  // and last points all match; an edit that keeps all four is left to forget().
  const void* first = n > 0 ? track.getWayPoint(0) : nullptr;
  const void* last = n > 0 ? track.getWayPoint(n - 1) : nullptr;
  if (&track != mTrack || n != mCount || first != mFirst || last != mLast) {
    forget();
    mTrack = &track;
    mCount = n;
    mFirst = first;
    mLast = last;
  }
}

const TrackSummary& TrackGraphSeries::summary(const Track& track) {
  follow(track);
  if (!mSummary) mSummary = summarizeTrack(track);
  return *mSummary;
}

const GraphPyramid& TrackGraphSeries::series(const Track& track, GraphValue value) {
  follow(track);
  const long n = mCount;
  std::unique_ptr<GraphPyramid>& slot = mSeries[static_cast<size_t>(value)];
  if (!slot) {
    std::vector<double> values(n);
    for (long i = 0; i < n; ++i) values[i] = valueAt(track, i, value);
    if (value == GraphValue::HeartRate || value == GraphValue::Cadence) {
      // Sensors drop out now and then: a gap keeps the last value before
      // it (the first value before any), so it draws as a level stretch.
      double last = std::numeric_limits<double>::quiet_NaN();
      // The first value found also fills a leading gap: NaN, NaN, 120, NaN, 130 becomes 120, 120,
      // 120, 120, 130; a series with no value at all stays NaN throughout.
      for (double v : values) {
        if (std::isfinite(v)) {
          last = v;
          break;
        }
      }
      for (double& v : values) {
        if (std::isfinite(v)) {
          last = v;
        } else {
          v = last;
        }
      }
    }
    slot = std::make_unique<GraphPyramid>(std::move(values));
  }
  return *slot;
}
