// The statistics panel's rows from the track summary: moving time and
// average, climbing, the glitch-proof top speed and the sensor averages, for
// the whole track and for the section between the markers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TrackStatistics.h"

class Track;
struct TrackSummary;

// Adds the summary's rows to the panel's rows of `track` (as buildInfoRows
// made them): each beside the row it belongs with, the sensor rows only
// when the track or section has such values. The top speed replaces the
// raw fastest step in "Max. speed".
void addSummaryRows(std::vector<InfoRow>& rows, const Track& track, int markA, int markB);

// Value texts of the summary, "-" for a value the track cannot give.
std::string formatOptional(const std::optional<double>& value, int precision, const char* unit);
std::string formatOptionalDuration(const std::optional<double>& seconds);
