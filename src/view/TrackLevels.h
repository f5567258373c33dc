// A track prepared for drawing a million points in a few milliseconds.
//
// Levels of detail: the points are ranked once by how much they shape the
// line (Douglas-Peucker, each point keeping the largest tolerance at which
// it still counts), and copies of the track with ever fewer points are
// kept, each with the tolerance it holds. A view draws the coarsest copy
// whose tolerance, at its scale, stays under a quarter pixel. The
// tolerance is measured in space (longitude, latitude and height), so it
// holds at every angle the view may be turned to.
//
// Runs: every copy is cut into runs of consecutive points with the box
// around each, so that the parts of the track outside the canvas are
// passed over without placing their points.
#pragma once

#include <cstdint>
#include <vector>

class Track;

class TrackLevels {
 public:
  // Points per run.
  static constexpr long kRunLength = 128;

  struct Run {
    long begin, end;  // positions in Level::points; the box holds points[end] too
    double low[3], high[3];
  };
  struct Level {
    double tolerance = 0;         // in coordinate units (degrees)
    std::vector<int32_t> points;  // indexes of way points, ascending
    std::vector<Run> runs;
  };

  // Prepares `track`: with `heights` a point stands at its own height
  // (points without one at the track's base height), otherwise all stand
  // at the base height. Points whose position is not a number are left
  // out of every level.
  void build(const Track& track, bool heights);

  bool empty() const { return mLevels.empty(); }
  // Every point with a position.
  const Level& full() const { return mLevels.front(); }
  // The coarsest level whose tolerance is at most `tolerance`.
  const Level& levelFor(double tolerance) const;
  const std::vector<Level>& levels() const { return mLevels; }

  // The reference point the coordinates count from, and the base height
  // (geodesy::baseElevation: the first height the track has).
  double referenceLatitude() const { return mLatitude0; }
  double referenceLongitude() const { return mLongitude0; }
  double baseElevation() const { return mBase; }
  // Coordinates of way point i: longitude and latitude from the reference
  // point in degrees, height above the base in degrees of latitude
  // (geodesy::kMetresPerDegree).
  double lon(long i) const { return mLon[i]; }
  double lat(long i) const { return mLat[i]; }
  double up(long i) const { return mUp.empty() ? 0.0 : mUp[i]; }
  bool placed(long i) const { return mPlaced[i] != 0; }

 private:
  void rank(const std::vector<int32_t>& finite, std::vector<double>& significance) const;
  Level makeLevel(const std::vector<int32_t>& finite, const std::vector<double>& significance,
                  double tolerance) const;
  double distanceToSegment(long p, long a, long b) const;

  double mLatitude0 = 0, mLongitude0 = 0, mBase = 0;
  std::vector<double> mLon, mLat, mUp;
  std::vector<uint8_t> mPlaced;
  std::vector<Level> mLevels;  // finest (all points) first
};
