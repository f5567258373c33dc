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
#include "GpxAnalyzer.h"
#include "TrackFileReader.h"
#include "SummaryInfoRows.h"
#include "Track.h"
#include "sorvexc.h"

namespace fs = std::filesystem;

std::unique_ptr<Gpx> readTrackFile(const std::string& path, std::string& error) {
  std::error_code code;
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

std::string jsonNumber(const std::optional<double>& value, int precision) {
  if (!value || !std::isfinite(*value)) return "null";
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(precision) << *value;
  return out.str();
}

std::string jsonTime(const std::optional<long>& second) {
  return second ? "\"" + isoTime(*second) + "\"" : "null";
}

// Characters, not bytes, so that German labels line up too.
size_t displayWidth(const std::string& text) {
  size_t width = 0;
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  return width;
}

}  // namespace

std::string isoTime(long second) {
  const std::time_t time = second;
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

FileInfo summarizeFile(const std::string& path) {
  FileInfo info;
  info.file = path;
  std::unique_ptr<Gpx> gpx = readTrackFile(path, info.error);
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
    out << (f ? ",\n  " : "\n  ") << "{\"file\": " << jsonString(file.file)
        << ", \"error\": " << (file.error.empty() ? "null" : jsonString(file.error))
        << ", \"tracks\": [";
    for (size_t t = 0; t < file.tracks.size(); ++t) {
      const TrackInfo& track = file.tracks[t];
      const TrackSummary& s = track.summary;
      out << (t ? ",\n    " : "\n    ") << "{\"name\": " << jsonString(track.name)
          << ", \"kind\": \"" << track.kind << "\", \"points\": " << s.points
          << ", \"start\": " << jsonTime(s.start) << ", \"end\": " << jsonTime(s.end)
          << ", \"duration_s\": " << jsonNumber(s.durationSeconds, 0)
          << ", \"moving_s\": " << jsonNumber(s.movingSeconds, 0)
          << ", \"distance_m\": " << jsonNumber(s.distanceMetres, 1)
          << ", \"ascent_m\": " << jsonNumber(s.ascentMetres, 1)
          << ", \"descent_m\": " << jsonNumber(s.descentMetres, 1)
          << ", \"min_ele_m\": " << jsonNumber(s.minElevation, 1)
          << ", \"max_ele_m\": " << jsonNumber(s.maxElevation, 1)
          << ", \"avg_speed_kmh\": " << jsonNumber(s.averageSpeed, 2)
          << ", \"moving_speed_kmh\": " << jsonNumber(s.movingSpeed, 2)
          << ", \"max_speed_kmh\": " << jsonNumber(s.maxSpeed, 2)
          << ", \"avg_hr\": " << jsonNumber(s.averageHeartRate, 1)
          << ", \"max_hr\": " << jsonNumber(s.maxHeartRate, 1)
          << ", \"avg_cadence\": " << jsonNumber(s.averageCadence, 1)
          << ", \"avg_power\": " << jsonNumber(s.averagePower, 1)
          << ", \"max_power\": " << jsonNumber(s.maxPower, 1)
          << ", \"avg_temp_c\": " << jsonNumber(s.averageTemperature, 1) << "}";
    }
    out << (file.tracks.empty() ? "]}" : "\n  ]}");
  }
  out << (files.empty() ? "]}\n" : "\n]}\n");
}

void writeInfoText(std::ostream& out, const std::vector<FileInfo>& files) {
  bool firstFile = true;
  for (const FileInfo& file : files) {
    if (!file.error.empty()) continue;  // told on standard error
    out << (firstFile ? "" : "\n") << file.file << "\n";
    firstFile = false;
    if (file.tracks.empty()) out << "  " << _("No tracks, routes or way points") << "\n";
    int number = 0;
    for (const TrackInfo& track : file.tracks) {
      const TrackSummary& s = track.summary;
      const char* kind = track.kind[0] == 'r' ? _("Route") : track.kind[0] == 'w' ? _("Way point") : _("Track");
      out << "\n  " << ++number << ". " << kind << " \""
          << (track.name.empty() ? std::string(_("Unnamed")) : track.name) << "\"\n";
      auto time = [](const std::optional<long>& t) {
        return t ? isoTime(*t) : std::string("-");
      };
      std::vector<std::pair<std::string, std::string>> rows = {
          {_("Waypoints"), std::to_string(s.points)},
          {_("Start time"), time(s.start)},
          {_("Stop time"), time(s.end)},
          {_("Duration"), formatOptionalDuration(s.durationSeconds)},
          {_("Moving time"), formatOptionalDuration(s.movingSeconds)},
          {_("Distance"), formatDecimal(s.distanceMetres / 1000, 2, " km")},
          {_("Ascent"), formatOptional(s.ascentMetres, 0, " m")},
          {_("Descent"), formatOptional(s.descentMetres, 0, " m")},
          {_("Min. height"), formatOptional(s.minElevation, 0, " m")},
          {_("Max. height"), formatOptional(s.maxElevation, 0, " m")},
          {_("Average"), formatOptional(s.averageSpeed, 1, " km/h")},
          {_("Moving average"), formatOptional(s.movingSpeed, 1, " km/h")},
          {_("Max. speed"), formatOptional(s.maxSpeed, 1, " km/h")},
      };
      const std::pair<const char*, std::string> sensors[] = {
          {"Avg. heart rate", formatOptional(s.averageHeartRate, 0, " bpm")},
          {"Max. heart rate", formatOptional(s.maxHeartRate, 0, " bpm")},
          {"Avg. cadence", formatOptional(s.averageCadence, 0, " rpm")},
          {"Avg. power", formatOptional(s.averagePower, 0, " W")},
          {"Max. power", formatOptional(s.maxPower, 0, " W")},
          {"Avg. temperature", formatOptional(s.averageTemperature, 1, " \u00b0C")},
      };
      for (const auto& [label, value] : sensors) {
        if (value != "-") rows.emplace_back(_(label), value);
      }
      size_t width = 0;
      for (const auto& row : rows) width = std::max(width, displayWidth(row.first));
      for (const auto& [label, value] : rows) {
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
