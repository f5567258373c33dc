#include "SummaryInfoRows.h"

#include <algorithm>
#include <cmath>

#include "Track.h"
#include "TrackSummary.h"

std::string formatOptional(const std::optional<double>& value, int precision, const char* unit) {
  return value ? formatDecimal(*value, precision, unit) : "-";
}

std::string formatOptionalDuration(const std::optional<double>& seconds) {
  return seconds ? formatDuration(std::lround(*seconds)) : "-";
}

namespace {

// Inserts `row` after the last row of its section whose id is `after`, or
// at the end of the section when there is none.
void insertAfter(std::vector<InfoRow>& rows, int after, InfoRow row) {
  auto position = rows.end();
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (it->section == row.section && it->id == after) position = it + 1;
  }
  if (position == rows.end()) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      if (it->section == row.section) position = it + 1;
    }
  }
  rows.insert(position, std::move(row));
}

void setValue(std::vector<InfoRow>& rows, int section, int id, const std::string& value) {
  for (InfoRow& row : rows) {
    if (row.section == section && row.id == id) row.value = value;
  }
}

// The sensor rows of a summary, ids from `firstId`, at the end of `section`.
void addSensorRows(std::vector<InfoRow>& rows, int section, int firstId, const TrackSummary& s) {
  struct Sensor {
    const char* label;
    const std::optional<double>& value;
    int precision;
    const char* unit;
  };
  const Sensor sensors[] = {
      {"Avg. heart rate", s.averageHeartRate, 0, " bpm"},
      {"Max. heart rate", s.maxHeartRate, 0, " bpm"},
      {"Avg. cadence", s.averageCadence, 0, " rpm"},
      {"Avg. power", s.averagePower, 0, " W"},
      {"Max. power", s.maxPower, 0, " W"},
      {"Avg. temperature", s.averageTemperature, 1, " \u00b0C"},
  };
  int id = firstId;
  for (const Sensor& sensor : sensors) {
    if (sensor.value) {
      insertAfter(rows, -1, {section, id, sensor.label,
                             formatDecimal(*sensor.value, sensor.precision, sensor.unit)});
    }
    ++id;
  }
}

}  // namespace

void addSummaryRows(std::vector<InfoRow>& rows, const Track& track, int markA, int markB) {
  const long n = track.getWayPointCount();
  if (n > 0) {
    const TrackSummary whole = summarizeTrack(track);
    setValue(rows, 2, 25, formatOptional(whole.maxSpeed, 1, " km/h"));
    insertAfter(rows, 23, {2, 40, "Ascent", formatOptional(whole.ascentMetres, 0, " m")});
    insertAfter(rows, 40, {2, 41, "Descent", formatOptional(whole.descentMetres, 0, " m")});
    insertAfter(rows, 26, {2, 42, "Moving time", formatOptionalDuration(whole.movingSeconds)});
    insertAfter(rows, 28, {2, 43, "Moving average", formatOptional(whole.movingSpeed, 1, " km/h")});
    addSensorRows(rows, 2, 44, whole);
  }
  if (markA >= 0 && markB >= 0 && n > 0 && std::max(markA, markB) < n) {
    const TrackSummary section = summarizeTrack(track, std::min(markA, markB), std::max(markA, markB));
    insertAfter(rows, 32, {3, 50, "Moving time", formatOptionalDuration(section.movingSeconds)});
    insertAfter(rows, 34, {3, 51, "Moving average", formatOptional(section.movingSpeed, 1, " km/h")});
    insertAfter(rows, 51, {3, 52, "Max. speed", formatOptional(section.maxSpeed, 1, " km/h")});
    insertAfter(rows, -1, {3, 53, "Ascent", formatOptional(section.ascentMetres, 0, " m")});
    insertAfter(rows, -1, {3, 54, "Descent", formatOptional(section.descentMetres, 0, " m")});
    addSensorRows(rows, 3, 55, section);
  }
}
