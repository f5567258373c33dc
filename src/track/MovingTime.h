// Moving time and moving distance of a recording, fed timed point by timed
// point.
//
// A step between two timed points counts as standing still when the
// straight-line progress over the seconds around it (kStopWindowSeconds
// before and after) is slower than kStopSpeed: jitter while standing still
// goes nowhere, and a device's auto-pause gap spans little ground. The
// counter keeps only the points of that window, so a track of any length
// costs little memory.
#pragma once

#include <vector>

#include "Geodesy.h"

class MovingTime {
 public:
  static constexpr double kStopWindowSeconds = 15.0;
  static constexpr double kStopSpeed = 1.0;  // km/h

  // The next timed point: its position, its time (seconds) and its
  // distance in metres from the track's first point.
  void add(const geodesy::SpherePoint& position, long second, double along);
  // Counts the last steps; call once after the last add.
  void finish();

  double seconds() const { return mSeconds; }
  double metres() const { return mMetres; }

 private:
  struct Timed {
    geodesy::SpherePoint position;
    long second;
    double along;
  };
  const Timed& at(long k) const { return mPoints[k - mBase]; }
  // Counts the steps whose window is known; all of them when `complete`.
  void countSteps(bool complete);

  std::vector<Timed> mPoints;  // the points from index mBase on
  long mBase = 0;
  long mNextStep = 1;  // step k leads from point k - 1 to point k
  long mA = 0, mB = 0;  // the window's first and last point of the last step
  double mSeconds = 0, mMetres = 0;
};
