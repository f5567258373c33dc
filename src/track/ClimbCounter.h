// Climbing and descending of a height profile, fed point by point.
//
// Each height is averaged with those of its kSmoothingPoints neighbours on
// either side that lie within kSmoothingMetres along the track; then a turn
// counts only once the smoothed height has moved kClimbThreshold metres away
// from the last extreme. GPS noise of a few metres thus neither climbs on
// the flat nor adds to a real climb, and the sparse points of a planned
// route keep their own heights. The counter keeps only the few heights the
// smoothing still needs, so a track of any length costs no memory.
#pragma once

class ClimbCounter {
 public:
  static constexpr long kSmoothingPoints = 2;
  static constexpr double kSmoothingMetres = 30.0;
  static constexpr double kClimbThreshold = 5.0;

  // The next point's height and its distance in metres from the first point.
  void add(double height, double along);
  // Counts the last heights; call once after the last add.
  void finish();

  double ascent() const { return mAscent; }
  double descent() const { return mDescent; }

 private:
  // The smoothed height of point i while points up to `last` are known.
  double smoothed(long i, long last) const;
  // One smoothed height through the turn rule.
  void count(double height);

  static constexpr long kRing = 8;  // a power of two; holds points i - 2 to i + 2
  double mHeight[kRing] = {};
  double mAlong[kRing] = {};
  long mAdded = 0;    // points added
  long mCounted = 0;  // points whose smoothed height went through count()

  int mDirection = 0;  // 0 before the first turn is clear, +1 climbing, -1 descending
  double mLow = 0, mHigh = 0;        // extremes seen while the direction is open
  double mBase = 0, mExtreme = 0;    // last turning point and the extreme since
  double mAscent = 0, mDescent = 0;
};
