/*
 * Computes distances between way points, and along a stretch of a track, on the geodesy sphere,
 * and turns durations, ISO 8601 times and decimals into display texts.
 */
#include "TrackStatistics.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

#include "Geodesy.h"
#include "Track.h"
#include "WayPoint.h"

double pointDistance(const WayPoint* a, const WayPoint* b) {
  return geodesy::distanceMetres(a->getLatitude(), a->getLongitude(), b->getLatitude(),
                                 b->getLongitude());
}

double trackDistance(const Track* track, int begin, int end) {
  if (!track || end <= begin) return 0;
  begin = std::max(begin, 0);
  // Clamping lets callers pass out-of-range ends: begin -2, end 99 on 10 points sums the 9 steps
  // from point 0 to 9, and an empty track gives end -1, so no step and 0.
  end = std::min<long>(end, track->getWayPointCount() - 1);
  double sum = 0;
  for (int i = begin + 1; i <= end; ++i) {
    sum += pointDistance(track->getWayPoint(i - 1), track->getWayPoint(i));
  }
  return sum;
}

std::string formatDuration(long seconds) {
  const long hours = seconds / 3600;
  const long minutes = seconds / 60 - hours * 60;
  char text[64];
  snprintf(text, sizeof text, "%ld:%02ld:%02ld", hours, minutes, seconds % 60);
  return text;
}

std::string formatClockTime(const std::string& timestamp) {
  const size_t t = timestamp.find('T');
  // At least eight characters must follow the 'T': "2012-05-01T08:15" is returned whole.
  if (t == std::string::npos || timestamp.size() - t - 1 < 8) return timestamp;
  return timestamp.substr(t + 1, 8);
}

std::string formatDecimal(double value, int precision, const char* unit) {
  std::ostringstream out;
  // The classic locale keeps the decimal point whatever the global locale.
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(precision) << value;
  std::string text = out.str();
  // A value that rounds to zero has no sign: -0.4 m is "0 m".
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text + unit;
}
