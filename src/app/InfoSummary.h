// The command-line summary (trelvano.bin --info [--json] FILE...): the
// analyses of every track, route and way point of each file, as a readable
// table or as one JSON document, without a window.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "SummaryInfoRows.h"
#include "TrackSummary.h"

class Gpx;

// Reads a track file; null with a message for the user when it cannot be
// read. Every kind of track file goes through here.
std::unique_ptr<Gpx> readTrackFile(const std::string& path, std::string& error);

struct TrackInfo {
  std::string name;
  const char* kind;  // "track", "route" or "waypoint"
  TrackSummary summary;
};

struct FileInfo {
  std::string file;   // as the user named it
  std::string error;  // empty when the file was read
  std::vector<TrackInfo> tracks;
};

FileInfo summarizeFile(const std::string& path);

void writeInfoJson(std::ostream& out, const std::vector<FileInfo>& files);
void writeInfoText(std::ostream& out, const std::vector<FileInfo>& files);

// Summarises the files onto `out` (failures onto `err` as well); 0 when
// every file was read, 1 when any could not be.
int runInfo(const std::vector<std::string>& paths, bool json, std::ostream& out, std::ostream& err);
