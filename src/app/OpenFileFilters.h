// The filter choices of the open dialogs: what the track and the map
// dialog list.
#pragma once

#include <vector>

#include "GuiFileDialog.h"

// "All track files (...)" with every extension the reader knows, then one
// entry per format ("GPX (*.gpx)", ...), then "All files".
std::vector<GuiFileDialog::Filter> trackOpenFilters();
// "OSM maps (*.osm, *.xml)", then "All files".
std::vector<GuiFileDialog::Filter> mapOpenFilters();
