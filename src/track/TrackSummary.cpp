#include "TrackSummary.h"

#include <algorithm>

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
  ValueStats heartRate, cadence, power, temperature;
  bool anyHeight = false;
  double elevationLow = 0, elevationHigh = 0;
  long timedPoints = 0, lastSecond = 0;
  double lastTimedAlong = 0;
  double along = 0;
  geodesy::SpherePoint previous;
  for (long i = begin; i <= end; ++i) {
    const WayPoint& point = *track.getWayPoint(i);
    const geodesy::SpherePoint position = geodesy::spherePoint(point.getLatitude(), point.getLongitude());
    if (i > begin) along += geodesy::sphereMetres(previous, position);
    previous = position;
    if (point.hasElevation()) {
      const double h = point.getElevation();
      elevationLow = anyHeight ? std::min(elevationLow, h) : h;
      elevationHigh = anyHeight ? std::max(elevationHigh, h) : h;
      anyHeight = true;
      climb.add(h, along);
    }
    const long second = point.getSecond();
    if (second > 0) {  // a point without a time has second 0
      if (timedPoints == 0) summary.start = second;
      summary.end = second;
      if (timedPoints > 0 && second > lastSecond) {
        topSpeed.add(second - lastSecond, along - lastTimedAlong);
      }
      moving.add(position, second, along);
      ++timedPoints;
      lastSecond = second;
      lastTimedAlong = along;
    }
    if (point.hasHeartRate()) heartRate.add(point.getHeartRate());
    if (point.hasCadence()) cadence.add(point.getCadence());
    if (point.hasPower()) power.add(point.getPower());
    if (point.hasTemperature()) temperature.add(point.getTemperature());
  }
  summary.distanceMetres = along;

  if (anyHeight) {
    climb.finish();
    summary.minElevation = elevationLow;
    summary.maxElevation = elevationHigh;
    summary.ascentMetres = climb.ascent();
    summary.descentMetres = climb.descent();
  }

  if (timedPoints >= 2) {
    const double duration = std::max(0L, *summary.end - *summary.start);
    summary.durationSeconds = duration;
    if (duration >= 1) summary.averageSpeed = along / duration * 3.6;
    moving.finish();
    summary.movingSeconds = moving.seconds();
    if (moving.seconds() >= 1) summary.movingSpeed = moving.metres() / moving.seconds() * 3.6;
    topSpeed.finish();
    summary.maxSpeed = topSpeed.kmh();
  }

  summary.averageHeartRate = heartRate.average();
  summary.maxHeartRate = heartRate.maximum();
  summary.averageCadence = cadence.average();
  summary.averagePower = power.average();
  summary.maxPower = power.maximum();
  summary.averageTemperature = temperature.average();
  return summary;
}
