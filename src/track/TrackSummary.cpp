#include "TrackSummary.h"

#include <algorithm>
#include <cstdlib>

#include "ClimbCounter.h"
#include "Geodesy.h"
#include "MovingTime.h"
#include "TopSpeed.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// Running mean and maximum of the points that carry a value.
struct ValueStats {
  double sum = 0, max = 0;
  long count = 0;
  void add(double value) {
    max = count == 0 ? value : std::max(max, value);
    sum += value;
    ++count;
  }
  std::optional<double> average() const {
    return count ? std::optional<double>(sum / count) : std::nullopt;
  }
  std::optional<double> maximum() const { return count ? std::optional<double>(max) : std::nullopt; }
};

// The steps between the points with a time, as the speeds see them. A point
// in the same second as the step's start adds its ground to the step that
// ends where time has passed (a recording of several points a second, its
// times cut to whole seconds, keeps all its distance); a point whose time
// lies before the step's start begins a new step, the one leading to it has
// no speed.
class TimedSteps {
 public:
  // Whether the point closes a step (or is the first point with a time).
  bool add(long second, double along) {
    if (mAny && second == mSecond) return false;
    const bool forward = mAny && second > mSecond;
    if (forward) {
      mStepSeconds = second - mSecond;
      mStepMetres = along - mAlong;
    }
    mAny = true;
    mSecond = second;
    mAlong = along;
    mStep = forward;
    return true;
  }
  // The step the last add closed, when time passed over it.
  bool hasStep() const { return mStep; }
  long stepSeconds() const { return mStepSeconds; }
  double stepMetres() const { return mStepMetres; }

 private:
  bool mAny = false, mStep = false;
  long mSecond = 0, mStepSeconds = 0;
  double mAlong = 0, mStepMetres = 0;
};

}  // namespace

TrackSummary summarizeTrack(const Track& track, long begin, long end) {
  TrackSummary summary;
  const long count = track.getWayPointCount();
  if (end < 0 || end >= count) end = count - 1;
  begin = std::max(0L, begin);
  if (begin > end) return summary;
  summary.points = end - begin + 1;

  ClimbCounter climb;
  MovingTime moving;
  TopSpeed topSpeed;
  TimedSteps steps;
  ValueStats heartRate, cadence, power, temperature;
  bool anyHeight = false;
  double elevationLow = 0, elevationHigh = 0;
  long timedPoints = 0;
  double firstTimedAlong = 0, lastTimedAlong = 0;
  double along = 0;
  geodesy::SpherePoint first, previous;
  for (long i = begin; i <= end; ++i) {
    const WayPoint& point = *track.getWayPoint(i);
    const geodesy::SpherePoint position = geodesy::spherePoint(point.getLatitude(), point.getLongitude());
    if (i > begin) {
      along += geodesy::sphereMetres(previous, position);
    } else {
      first = position;
    }
    previous = position;
    if (point.hasElevation()) {
      const double h = point.getElevation();
      elevationLow = anyHeight ? std::min(elevationLow, h) : h;
      elevationHigh = anyHeight ? std::max(elevationHigh, h) : h;
      anyHeight = true;
      climb.add(h, along);
    }
    if (point.hasTime()) {
      const long second = point.getSecond();
      if (timedPoints == 0) {
        summary.start = second;
        firstTimedAlong = along;
      }
      summary.end = second;
      lastTimedAlong = along;
      ++timedPoints;
      if (steps.add(second, along)) {
        moving.add(position, second, along);
        if (steps.hasStep()) {
          topSpeed.add(steps.stepSeconds(), steps.stepMetres());
          const double kmh = steps.stepMetres() / static_cast<double>(steps.stepSeconds()) * 3.6;
          summary.minSpeed = summary.minSpeed ? std::min(*summary.minSpeed, kmh) : kmh;
        }
      }
    }
    if (point.hasHeartRate()) heartRate.add(point.getHeartRate());
    if (point.hasCadence()) cadence.add(point.getCadence());
    if (point.hasPower()) power.add(point.getPower());
    if (point.hasTemperature()) temperature.add(point.getTemperature());
  }
  summary.distanceMetres = along;
  summary.directMetres = geodesy::sphereMetres(first, previous);

  if (anyHeight) {
    climb.finish();
    summary.minElevation = elevationLow;
    summary.maxElevation = elevationHigh;
    summary.ascentMetres = climb.ascent();
    summary.descentMetres = climb.descent();
  }

  if (timedPoints >= 2) {
    const double duration = static_cast<double>(std::labs(*summary.end - *summary.start));
    summary.durationSeconds = duration;
    if (duration >= 1) summary.averageSpeed = (lastTimedAlong - firstTimedAlong) / duration * 3.6;
    moving.finish();
    summary.movingSeconds = moving.seconds();
    if (moving.seconds() >= 1) summary.movingSpeed = moving.metres() / moving.seconds() * 3.6;
    topSpeed.finish();
    summary.maxSpeed = topSpeed.kmh();
  }

  summary.averageHeartRate = heartRate.average();
  summary.maxHeartRate = heartRate.maximum();
  summary.averageCadence = cadence.average();
  summary.maxCadence = cadence.maximum();
  summary.averagePower = power.average();
  summary.maxPower = power.maximum();
  summary.averageTemperature = temperature.average();
  return summary;
}
