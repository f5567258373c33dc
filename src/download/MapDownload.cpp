/*
 * Plans and runs a track's map download from an Overpass server. planMapDownload first tries the
 * track's padded bounding box and, when that is too large, falls back to the corridor from
 * MapCorridor; a refusal text ends the plan instead of a query. downloadMap turns the plan into a
 * transfer through runMapTransfer and reports the outcome through the status and notice sinks
 * given to the constructor. writeDownloadedMap is the curl write callback; it stores the answer
 * under a byte limit and stops the transfer by returning 0 on cancellation, overflow, a failed
 * write or a complete remark. Settings come from environment variables, with defaults otherwise.
 */
#include "MapDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <system_error>

#include "AppText.h"
#include "MapCorridor.h"
#include "MapTransfer.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

constexpr double kMinPadding = 0.0005;    // degrees on each side
// Example: a box 0.2° tall gets 0.01° of padding above and below; one 0.004° tall would get
// 0.0002°, so the 0.0005° minimum applies.
constexpr double kPaddingShare = 0.05;    // of the box's extent, on each side

// A whole number of seconds from 1 to `ceiling`, or none.
std::optional<long> secondsFromText(const char* text, long ceiling) {
  // An unset or empty variable yields nothing, so the default timeout stays.
  if (text == nullptr || *text == '\0') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Refuses out-of-range numbers, text without digits, trailing characters such as "30s", and zero
  // or negatives; values above the ceiling are capped to it.
  if (errno != 0 || end == text || *end != '\0' || value < 1) return std::nullopt;
  return std::min(value, ceiling);
}

struct CurlTextDeleter {
  // Text from curl_easy_escape is released with curl_free, so the unique_ptr below uses this
  // deleter.
  void operator()(char* text) const { curl_free(text); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Settings

MapDownloadSettings MapDownloadSettings::fromEnvironment() {
  MapDownloadSettings settings;
  // An empty URL variable counts as unset and keeps the default.
  if (const char* url = std::getenv("TRELVANO_OVERPASS_URL"); url != nullptr && *url != '\0') {
    settings.url = url;
  }
  if (auto seconds = secondsFromText(std::getenv("TRELVANO_OVERPASS_TIMEOUT"),
                                     kMaxMapDownloadTimeoutSeconds)) {
    settings.timeoutSeconds = *seconds;
  }
  // The connect timeout never exceeds the total timeout, so a short total also shortens the
  // connect phase.
  settings.connectTimeoutSeconds =
      std::min(settings.connectTimeoutSeconds, settings.timeoutSeconds);
  return settings;
}

// ---------------------------------------------------------------------------
// Pure steps

std::optional<MapBox> trackBoundingBox(const Track* track) {
  // No track, or no waypoints, becomes the "no waypoints" refusal in planMapDownload.
  if (track == nullptr || track->getWayPointCount() < 1) return std::nullopt;
  const double inf = std::numeric_limits<double>::infinity();
  // The box starts inverted at ±infinity; if every waypoint is null it stays that way, and
  // checkMapBox rejects it as not finite.
  MapBox box{inf, inf, -inf, -inf};
  bool notANumber = false;
  for (long i = 0; i < track->getWayPointCount(); ++i) {
    const WayPoint* point = track->getWayPoint(i);
    if (point == nullptr) continue;
    const double lat = point->getLatitude();
    const double lon = point->getLongitude();
    // Only NaN is caught here; infinite coordinates pass into min/max, leave the box non-finite
    // and are refused as Invalid.
    if (std::isnan(lat) || std::isnan(lon)) {
      notANumber = true;
      continue;
    }
    box.south = std::min(box.south, lat);
    box.north = std::max(box.north, lat);
    box.west = std::min(box.west, lon);
    box.east = std::max(box.east, lon);
  }
  // A position that is not a number must reach the box so that the check
  // refuses it; min/max alone would drop it.
  if (notANumber) box = MapBox{NAN, NAN, NAN, NAN};
  return box;
}

MapBox padMapBox(const MapBox& box) {
  const double latPadding = std::max(kMinPadding, kPaddingShare * (box.north - box.south));
  const double lonPadding = std::max(kMinPadding, kPaddingShare * (box.east - box.west));
  MapBox padded;
  // Padding is clamped to the valid latitude and longitude ranges.
  padded.south = std::max(-90.0, box.south - latPadding);
  padded.north = std::min(90.0, box.north + latPadding);
  padded.west = std::max(-180.0, box.west - lonPadding);
  padded.east = std::min(180.0, box.east + lonPadding);
  // Clamping by max/min would quietly turn a missing number into a border.
  if (std::isnan(box.south) || std::isnan(box.north)) padded.south = padded.north = NAN;
  if (std::isnan(box.west) || std::isnan(box.east)) padded.west = padded.east = NAN;
  return padded;
}

MapBoxCheck checkMapBox(const MapBox& box) {
  if (!std::isfinite(box.south) || !std::isfinite(box.north) || !std::isfinite(box.west) ||
      !std::isfinite(box.east) || box.south > box.north || box.west > box.east) {
    return MapBoxCheck::Invalid;
  }
  return box.area() > kMaxMapDownloadArea ? MapBoxCheck::TooLarge : MapBoxCheck::Accepted;
}

std::string mapBoxText(const MapBox& box) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  // Order south, west, north, east, with seven decimals, and a '.' separator whatever the global
  // locale.
  text << std::fixed << std::setprecision(7) << box.south << ',' << box.west << ','
       << box.north << ',' << box.east;
  return text.str();
}

// The same filter text b is inserted into every statement, so it works with both a bounding box
// and an "around:" corridor filter.
std::string overpassQuery(const std::string& boxText) {
  const std::string& b = boxText;
  return "[out:xml][timeout:60];("
         "way[highway](" + b + ");"
         "way[railway](" + b + ");"
         "way[waterway](" + b + ");"
         "way[natural~\"^(water|bay|wood)$\"](" + b + ");"
         "way[landuse~\"^(reservoir|basin|forest|orchard|vineyard|grass|meadow|residential|"
         "industrial|commercial|retail|construction)$\"](" + b + ");"
         "way[leisure~\"^(park|garden|recreation_ground)$\"](" + b + ");"
         // Large lakes, forests and parks are multipolygon relations; the
         // recursion below brings their member ways and nodes.
         "rel[natural~\"^(water|bay|wood)$\"](" + b + ");"
         "rel[landuse~\"^(reservoir|basin|forest|orchard|vineyard|grass|meadow|residential|"
         "industrial|commercial|retail|construction)$\"](" + b + ");"
         "rel[leisure~\"^(park|garden|recreation_ground)$\"](" + b + ");"
         ");(._;>;);out body;";
}

// Replaces the first "[timeout:…]" setting up to its ']' with the given seconds: 180 turns
// "[timeout:60]" into "[timeout:180]"; without that setting the query stays as it is.
std::string overpassMapQuery(const std::string& areaFilter, long timeoutSeconds) {
  std::string query = overpassQuery(areaFilter);
  const std::string setting = "[timeout:";
  const size_t at = query.find(setting);
  if (at != std::string::npos) {
    const size_t end = query.find(']', at);
    query.replace(at, end - at + 1, setting + std::to_string(timeoutSeconds) + "]");
  }
  return query;
}

MapDownloadPlan planMapDownload(const Track* track, long timeoutSeconds) {
  MapDownloadPlan plan;
  const std::optional<MapBox> trackBox = trackBoundingBox(track);
  if (!trackBox) {
    plan.refusal = _("The selected track contains no waypoints.");
    return plan;
  }
  const MapBox box = padMapBox(*trackBox);
  // Only a box that is TooLarge goes on to the corridor; an accepted box returns at once with a
  // box query.
  switch (checkMapBox(box)) {
    case MapBoxCheck::Accepted:
      plan.query = overpassMapQuery(mapBoxText(box), timeoutSeconds);
      return plan;
    case MapBoxCheck::Invalid:
      plan.refusal = _("The track has positions outside the valid coordinate range.");
      return plan;
    case MapBoxCheck::TooLarge:
      break;
  }
  // Too large as one box: the ways along the track.
  const MapCorridor corridor = trackCorridor(track);
  // An empty line or a corridor above kMaxCorridorArea both give the "too long" refusal.
  if (corridor.line.empty() || corridor.areaSquareDegrees > kMaxCorridorArea) {
    plan.refusal = _("The track is too long for the automatic download: the map along it "
                     "would cover more than 0.1 square degrees.");
    return plan;
  }
  // Marks that the query uses the corridor filter, not the box.
  plan.corridor = true;
  plan.query = overpassMapQuery(corridorFilterText(corridor), timeoutSeconds);
  return plan;
}

std::optional<std::string> overpassRequestBody(CURL* handle, const std::string& query) {
  // curl_easy_escape takes an int length, so a longer query is refused rather than truncated.
  if (query.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  std::unique_ptr<char, CurlTextDeleter> escaped(
      curl_easy_escape(handle, query.data(), static_cast<int>(query.size())));
  if (!escaped) return std::nullopt;
  // The escaped query is sent as a form field named "data".
  return "data=" + std::string(escaped.get());
}

std::filesystem::path mapDownloadPartPattern(const std::filesystem::path& destination) {
  std::filesystem::path part = destination;
  // Example: "map.osm" becomes "map.osm.XXXXXX.part".
  part += ".XXXXXX.part";
  return part;
}

// ---------------------------------------------------------------------------
// The download

MapDownload::MapDownload(StatusSink setStatus, MapDownloadSettings settings,
                         NoticeSink showNotice)
    : mSetStatus(std::move(setStatus)),
      mSettings(std::move(settings)),
      mShowNotice(std::move(showNotice)) {}

// Exceptions must not pass back through curl's C code, so each is kept in output->error; returning
// 0 makes curl abort the transfer.
size_t MapDownload::writeDownloadedMap(char* data, size_t size, size_t count, void* context) {
  auto* output = static_cast<DownloadedMapOutput*>(context);
  try {
    return takeDownloadedMap(output, data, size, count);
  } catch (...) {
    output->error = std::current_exception();
    return 0;
  }
}

size_t MapDownload::takeDownloadedMap(DownloadedMapOutput* output, char* data, size_t size,
                                      size_t count) {
  if (output->control != nullptr && output->control->cancelled()) return 0;
  // Refuses a size times count that would overflow size_t.
  if (count != 0 && size > std::numeric_limits<size_t>::max() / count) return 0;
  const size_t bytes = size * count;
  // Checks bytes against the limit first, so limit - bytes cannot wrap; comparing written with
  // limit - bytes avoids the overflow of written + bytes.
  if (bytes > output->limit || output->written > output->limit - bytes) {
    output->overLimit = true;
    return 0;
  }
  // errno is cleared so that streamErrno reflects only this write.
  errno = 0;
  output->stream.write(data, static_cast<std::streamsize>(bytes));
  if (!output->stream.good()) {
    output->streamFailed = true;
    output->streamErrno = errno;
    return 0;
  }
  output->written += bytes;
  if (output->control != nullptr) output->control->addReceived(bytes);
  // The scanner sees only bytes that have already been written and counted.
  if (output->scanner != nullptr) {
    output->scanner->feed(data, bytes);
    // The answer is refused anyway; the remark's text is all it is read for.
    if (output->scanner->remarkComplete()) return 0;
  }
  return bytes;
}

bool MapDownload::downloadMap(const Track* track, const std::filesystem::path& destination,
                              const std::string& gpxPath, bool testmode) {
  // Test mode downloads nothing and reports no map.
  if (testmode) return false;
  const MapDownloadPlan plan = planMapDownload(track, mSettings.timeoutSeconds);
  if (!plan.refusal.empty()) {
    reportMapDownloadError(plan.refusal);
    return false;
  }
  const std::string name = std::filesystem::path(gpxPath).filename().string();
  if (mSetStatus) mSetStatus(mapDownloadProgressText(name, 0, -1));
  // Each download gets its own control for cancellation and the received byte count.
  MapTransferControl control;
  return reportTransferResult(runMapTransfer(mSettings, plan.query, destination, control),
                              destination);
}

bool MapDownload::reportTransferResult(const MapTransferResult& result,
                                       const std::filesystem::path& destination) {
  // Stored and Cancelled are handled here; every other outcome is a failure described by
  // mapTransferFailureText.
  switch (result.outcome) {
    case MapTransferOutcome::Stored:
      std::cerr << _("OSM map downloaded to ") << destination << '\n';
      return true;
    case MapTransferOutcome::Cancelled:
      // Cancellation only updates the status, with no notice and no error message.
      if (mSetStatus) mSetStatus(_("Map download cancelled"));
      return false;
    default:
      break;
  }
  const std::string reason = mapTransferFailureText(result);
  reportMapDownloadError(reason);
  std::cerr << _("OSM download failed: ") << reason << '\n';
  return false;
}

// Each sink is called only if it was set, so either may be left empty.
void MapDownload::reportMapDownloadError(const std::string& reason) {
  const std::string message = _("Could not create the OSM map.\n\n") + reason;
  if (mSetStatus) mSetStatus(message);
  if (mShowNotice) mShowNotice(_("OSM map unavailable"), message);
}
