// What reading a track file gives: the document (the same model the GPX
// reader builds), and a message when the file was damaged. A file cut off
// or damaged part way keeps the complete points before the damage: then
// both the document and the message are set.
#pragma once

#include <memory>
#include <string>

#include "Gpx.h"

struct TrackReadResult {
  std::unique_ptr<Gpx> gpx;  // null when nothing usable was read
  std::string message;       // empty when the whole file was read

  bool ok() const { return gpx != nullptr; }
};
