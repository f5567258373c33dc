// The values the statistics graph plots for each of its modes, and how its
// labels write them.
#pragma once

#include <string>
#include <vector>

#include "TrackRenderer.h"

class Track;

// One value per way point for the graph's primary curve in `mode`. Heart
// rate and cadence: a point without a value takes the last one before it
// (the first one of the track before any), so that gaps in the recording
// draw as level stretches; 0 throughout when the track has none.
void fillGraphValues(const Track& track, StatisticMode mode, std::vector<double>& values);

// "512 m", "23.4 km/h", "142 bpm", "88 rpm".
std::string formatGraphValue(double value, StatisticMode mode);

// Whether any way point of the track carries a heart rate (mode HeartRate)
// or cadence (mode Cadence); true for the other modes.
bool trackOffersGraph(const Track& track, StatisticMode mode);
