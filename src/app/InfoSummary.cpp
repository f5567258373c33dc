/*
 * Turns track files into summaries for the command-line info mode. Each path goes through the same
 * loader the window uses, and every track, route or way point in it becomes a TrackInfo holding
 * its name, kind and TrackSummary. runInfo collects one FileInfo per path with the reader's debug
 * output silenced, reports each unreadable file on the error stream, and then writes everything at
 * once as a JSON document or as aligned text. Both writers take their rows from summaryRows with
 * the Info layout, so they list the same fields.
 */
#include "InfoSummary.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <ostream>
#include <sstream>

#include "AppText.h"
#include "Gpx.h"
#include "TrackFileReader.h"
#include "SummaryInfoRows.h"
#include "Track.h"
#include "sorvexc.h"

namespace fs = std::filesystem;

std::unique_ptr<Gpx> readTrackFile(const std::string& path, std::string& error) {
  std::error_code code;
  // A folder is refused before the loader sees it. If the check itself fails, `code` is set, the
  // result is false, and the path is tried as a file.
  if (fs::is_directory(fs::u8path(path), code)) {
    error = _("is a folder, not a track file");
    return nullptr;
  }
  // Every format the window opens, chosen by the content.
  TrackReadResult read = loadTrackFile(path);
  if (!read.gpx) error = read.message;
  return std::move(read.gpx);
}

namespace {

// Route and WayPoint have their own names; Track and any other value fall through to "track".
const char* kindName(TrackKind kind) {
  switch (kind) {
    case TrackKind::Route: return "route";
    case TrackKind::WayPoint: return "waypoint";
    case TrackKind::Track: break;
  }
  return "track";
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Characters, not bytes, so that German labels line up too.
size_t displayWidth(const std::string& text) {
  size_t width = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "Höhe" is five bytes but
  // has width 4.
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  return width;
}

}  // namespace

FileInfo summarizeFile(const std::string& path) {
  FileInfo info;
  info.file = path;
  std::unique_ptr<Gpx> gpx = readTrackFile(path, info.error);
  // An unreadable file keeps its error and an empty track list, and it still appears in the
  // output.
  if (!gpx) return info;
  for (long i = 0; i < gpx->getTrackCount(); ++i) {
    const Track& track = *gpx->getTrack(i);
    info.tracks.push_back({track.getTrackName(), kindName(track.getKind()), summarizeTrack(track)});
  }
  return info;
}

void writeInfoJson(std::ostream& out, const std::vector<FileInfo>& files) {
  out << "{\"files\": [";
  for (size_t f = 0; f < files.size(); ++f) {
    const FileInfo& file = files[f];
    // The separator is chosen by index, so no trailing comma is ever written. Empty lists close on
    // the same line, so no files at all gives {"files": []}.
    out << (f ? ",\n  " : "\n  ") << "{\"file\": " << jsonString(file.file)
        << ", \"error\": " << (file.error.empty() ? "null" : jsonString(file.error))
        << ", \"tracks\": [";
    for (size_t t = 0; t < file.tracks.size(); ++t) {
      const TrackInfo& track = file.tracks[t];
      out << (t ? ",\n    " : "\n    ") << "{\"name\": " << jsonString(track.name)
          << ", \"kind\": \"" << track.kind << "\"";
      for (const SummaryRow& row : summaryRows(track.summary, SummaryLayout::Info)) {
        out << ", \"" << row.field << "\": " << rowJsonValue(row);
      }
      out << "}";
    }
    out << (file.tracks.empty() ? "]}" : "\n  ]}");
  }
  out << (files.empty() ? "]}\n" : "\n]}\n");
}

void writeInfoText(std::ostream& out, const std::vector<FileInfo>& files) {
  bool firstFile = true;
  for (const FileInfo& file : files) {
    // Unreadable files are left out here; runInfo has already reported them on the error stream.
    if (!file.error.empty()) continue;  // told on standard error
    out << (firstFile ? "" : "\n") << file.file << "\n";
    firstFile = false;
    if (file.tracks.empty()) out << "  " << _("No tracks, routes or way points") << "\n";
    int number = 0;
    for (const TrackInfo& track : file.tracks) {
      // The kind is told by its first letter, which matches the three strings kindName returns.
      const char* kind = track.kind[0] == 'r' ? _("Route") : track.kind[0] == 'w' ? _("Way point") : _("Track");
      out << "\n  " << ++number << ". " << kind << " \""
          << (track.name.empty() ? std::string(_("Unnamed")) : track.name) << "\"\n";
      std::vector<std::pair<std::string, std::string>> rows;
      for (const SummaryRow& row : summaryRows(track.summary, SummaryLayout::Info)) {
        if (row.onlyWhenKnown && !row.value) continue;
        rows.emplace_back(_(row.label), rowValueText(row, TimeText::Full));
      }
      size_t width = 0;
      for (const auto& row : rows) width = std::max(width, displayWidth(row.first));
      for (const auto& [label, value] : rows) {
        // Labels are padded to the widest label plus two: with labels of width 8 and 5, the values
        // start after 2 and 5 blanks respectively.
        out << "     " << label << std::string(width + 2 - displayWidth(label), ' ') << value << "\n";
      }
    }
  }
}

int runInfo(const std::vector<std::string>& paths, bool json, std::ostream& out, std::ostream& err) {
  // The reader's progress lines would mix with the summary.
  const int filter = sorvex_debug_filter;
  sxSetDebugFilter(0);
  std::vector<FileInfo> files;
  bool allRead = true;
  for (const std::string& path : paths) {
    files.push_back(summarizeFile(path));
    if (!files.back().error.empty()) {
      allRead = false;
      err << "trelvano.bin: " << path << ": " << files.back().error << std::endl;
    }
  }
  sxSetDebugFilter(filter);
  if (json) {
    writeInfoJson(out, files);
  } else {
    writeInfoText(out, files);
  }
  out.flush();
  return allRead ? 0 : 1;
}
