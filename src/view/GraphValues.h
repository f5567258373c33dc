// How the statistics graph's labels write its values, and which modes a
// track offers.
#pragma once

#include <string>
#include <vector>

#include "TrackRenderer.h"

class Track;

// "512 m", "23.4 km/h", "142 bpm", "88 rpm".
std::string formatGraphValue(double value, StatisticMode mode);

// Whether any way point of the track carries a heart rate (mode HeartRate)
// or cadence (mode Cadence); true for the other modes.
bool trackOffersGraph(const Track& track, StatisticMode mode);
