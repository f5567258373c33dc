#include "TrackStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>

#include "AppText.h"
#include "Geodesy.h"
#include "Gpx.h"
#include "Track.h"
#include "WayPoint.h"

double pointDistance(const WayPoint* a, const WayPoint* b) {
  return geodesy::distanceMetres(a->getLatitude(), a->getLongitude(), b->getLatitude(),
                                 b->getLongitude());
}

double trackDistance(const Track* track, int begin, int end) {
  if (!track || end <= begin) return 0;
  begin = std::max(begin, 0);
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
  if (t == std::string::npos || timestamp.size() - t - 1 < 8) return timestamp;
  return timestamp.substr(t + 1, 8);
}

std::string formatDecimal(double value, int precision, const char* unit) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(precision) << value;
  std::string text = out.str();
  // A value that rounds to zero has no sign: -0.4 m is "0 m".
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text + unit;
}

double stepSpeed(const WayPoint* previous, const WayPoint* point) {
  if (!previous->hasTime() || !point->hasTime()) return NAN;
  const long dt = point->getSecond() - previous->getSecond();
  if (dt <= 0) return NAN;
  return pointDistance(previous, point) * 3.6 / static_cast<double>(dt);
}

TrackAnalysis analyzeTrack(const Track& track) {
  TrackAnalysis analysis;
  const long n = track.getWayPointCount();
  if (n < 1) return analysis;
  long firstTimed = -1, lastTimed = -1;
  for (long i = 0; i < n; ++i) {
    const WayPoint* point = track.getWayPoint(i);
    if (point->hasElevation()) {
      const double height = point->getElevation();
      if (!analysis.hasHeights) analysis.minHeight = analysis.maxHeight = height;
      analysis.hasHeights = true;
      analysis.minHeight = std::min(analysis.minHeight, height);
      analysis.maxHeight = std::max(analysis.maxHeight, height);
    }
    if (point->hasTime()) {
      if (firstTimed < 0) firstTimed = i;
      lastTimed = i;
    }
    if (i == 0) continue;
    const double speed = stepSpeed(track.getWayPoint(i - 1), point);
    if (!std::isfinite(speed)) continue;
    if (!analysis.hasSpeeds) analysis.minSpeed = analysis.maxSpeed = speed;
    analysis.hasSpeeds = true;
    analysis.minSpeed = std::min(analysis.minSpeed, speed);
    analysis.maxSpeed = std::max(analysis.maxSpeed, speed);
  }
  analysis.distance = trackDistance(&track, 0, static_cast<int>(n - 1));
  if (firstTimed >= 0 && lastTimed > firstTimed) {
    analysis.hasDuration = true;
    analysis.seconds =
        std::labs(track.getWayPoint(lastTimed)->getSecond() - track.getWayPoint(firstTimed)->getSecond());
    analysis.timedDistance =
        trackDistance(&track, static_cast<int>(firstTimed), static_cast<int>(lastTimed));
  }
  return analysis;
}

namespace {

const std::string kUnknown = "-";

// The average speed over a distance and a time, or "-" when no time passed.
std::string averageText(double metres, bool timed, long seconds) {
  return timed && seconds >= 1 ? formatDecimal(3.6 * metres / seconds, 1, " km/h") : kUnknown;
}

std::string markText(int mark) { return mark >= 0 ? std::to_string(mark + 1) : "-"; }

}  // namespace

std::vector<InfoRow> buildInfoRows(const Gpx& gpx, const Track* track, int markA, int markB) {
  std::vector<InfoRow> rows;
  if (!track) return rows;
  const std::string& name = track->getTrackName();
  rows.push_back({0, 1, "Track info", ""});
  rows.push_back({1, 10, "Name", name.empty() ? _("Unnamed") : name});
  rows.push_back({1, 11, "Number", std::to_string(track->getTrackNumber())});
  rows.push_back({1, 12, "Creator", gpx.getCreator()});
  rows.push_back({1, 13, "GPX version", gpx.getVersion()});

  rows.push_back({0, 2, "Track analyses", ""});
  const long n = track->getWayPointCount();
  if (n > 0) {
    const TrackAnalysis a = analyzeTrack(*track);
    rows.push_back({2, 20, "Start time", formatClockTime(track->getWayPoint(0)->getTime())});
    rows.push_back({2, 21, "Stop time", formatClockTime(track->getWayPoint(n - 1)->getTime())});
    rows.push_back({2, 22, "Min. height", a.hasHeights ? formatDecimal(a.minHeight, 0, " m") : kUnknown});
    rows.push_back({2, 23, "Max. height", a.hasHeights ? formatDecimal(a.maxHeight, 0, " m") : kUnknown});
    rows.push_back({2, 24, "Min. speed", a.hasSpeeds ? formatDecimal(a.minSpeed, 1, " km/h") : kUnknown});
    rows.push_back({2, 25, "Max. speed", a.hasSpeeds ? formatDecimal(a.maxSpeed, 1, " km/h") : kUnknown});
    rows.push_back({2, 26, "Duration", a.hasDuration ? formatDuration(a.seconds) : kUnknown});
    rows.push_back({2, 27, "Distance", formatDecimal(a.distance / 1000, 2, " km")});
    rows.push_back({2, 28, "Average", averageText(a.timedDistance, a.hasDuration, a.seconds)});
    rows.push_back({2, 29, "Waypoints", std::to_string(n)});
  }

  rows.push_back({0, 3, "A-B analyses", ""});
  rows.push_back({3, 30, "Waypoint A", markText(markA)});
  rows.push_back({3, 31, "Waypoint B", markText(markB)});
  if (markA >= 0 && markB >= 0 && n > 0 && std::max(markA, markB) < n) {
    const int begin = std::min(markA, markB), end = std::max(markA, markB);
    const double distance = trackDistance(track, begin, end);
    const double direct = pointDistance(track->getWayPoint(begin), track->getWayPoint(end));
    // Without a time at both ends only the distances are known.
    const WayPoint* first = track->getWayPoint(begin);
    const WayPoint* last = track->getWayPoint(end);
    const bool timed = first->hasTime() && last->hasTime();
    const long seconds = timed ? std::labs(last->getSecond() - first->getSecond()) : 0;
    rows.push_back({3, 32, "Duration", timed ? formatDuration(seconds) : kUnknown});
    rows.push_back({3, 33, "Distance", formatDecimal(distance / 1000, 2, " km")});
    rows.push_back({3, 34, "Average", averageText(distance, timed, seconds)});
    rows.push_back({3, 35, "Waypoints", std::to_string(end - begin + 1)});
    rows.push_back({3, 36, "Direct", formatDecimal(direct / 1000, 2, " km")});
  }
  return rows;
}
