// The filter choices of the open dialogs.
#include "OpenFileFilters.h"

#include <string>
#include <utility>

#include "AppLocale.h"
#include "TrackFileReader.h"

namespace {
GuiFileDialog::Filter named(const std::string& name, std::vector<std::string> extensions) {
  return GuiFileDialog::Filter{GuiFileDialog::filterLabel(name, extensions), std::move(extensions)};
}
}  // namespace

std::vector<GuiFileDialog::Filter> trackOpenFilters() {
  std::vector<GuiFileDialog::Filter> filters;
  // Named only: its dozen patterns would not fit the box; each format's
  // own entry below lists its patterns.
  filters.push_back(GuiFileDialog::Filter{_("All track files"), trackFileExtensions()});
  // The formats a track is read from; an OSM file opens as a map.
  const TrackFileFormat formats[] = {TrackFileFormat::Gpx, TrackFileFormat::Tcx,
                                     TrackFileFormat::Fit, TrackFileFormat::Kml,
                                     TrackFileFormat::Igc, TrackFileFormat::GeoJson,
                                     TrackFileFormat::Nmea};
  for (TrackFileFormat format : formats) {
    filters.push_back(named(TrackFileFormatName(format), trackFileExtensions(format)));
  }
  filters.push_back(GuiFileDialog::allFilesFilter());
  return filters;
}

std::vector<GuiFileDialog::Filter> mapOpenFilters() {
  return {named(_("OSM maps"), {".osm", ".xml"}), GuiFileDialog::allFilesFilter()};
}
