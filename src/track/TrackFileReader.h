// Opening any track file the program knows: GPX, TCX, FIT, KML, IGC,
// GeoJSON and NMEA 0183. The reader is chosen by the content (magic bytes,
// the XML root element, the first lines), not by the file name, so a
// renamed or mislabelled file still opens; a file that matches none says
// which formats are supported.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "TrackReadResult.h"

enum class TrackFileFormat { Unknown, Gpx, Tcx, Fit, Kml, Igc, GeoJson, Nmea, Osm };

// The format the bytes are written in.
TrackFileFormat DetectTrackFileFormat(const char* data, size_t size);
// The format of the file at `path` by its first bytes (Unknown when it
// cannot be read).
TrackFileFormat detectTrackFileFormatOfFile(const std::string& path);
// "GPX", "TCX", "FIT", ... ("OSM" for a map, "" for Unknown).
const char* TrackFileFormatName(TrackFileFormat format);

// Reads a track file; the message says what went wrong (file missing,
// unknown content, damage with format and place) or, beside a document,
// what could not be read. A GPX document may come without any track.
TrackReadResult loadTrackFile(const std::string& path);
// The same for the bytes of a file already in memory.
TrackReadResult readTrackBuffer(const std::string& bytes);

// The file name extensions of the track formats, with the dot (".gpx",
// ".tcx", ...), for open dialogs.
const std::vector<std::string>& trackFileExtensions();
// One format's extensions (".kml" for KML, ".json" also for GeoJSON, ...).
std::vector<std::string> trackFileExtensions(TrackFileFormat format);
// "GPX, TCX, FIT, KML, IGC, GeoJSON, NMEA 0183".
std::string supportedTrackFormats();
