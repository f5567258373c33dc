#include "MapDownload.h"

#include <SDL.h>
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
#include "Track.h"
#include "WayPoint.h"

#ifndef TRELVANO_VERSION
#error "TRELVANO_VERSION must name the program version"
#endif

namespace {

constexpr double kMinPadding = 0.0005;    // degrees on each side
constexpr double kPaddingShare = 0.05;    // of the box's extent, on each side
constexpr size_t kContentCheckBytes = 4096;
constexpr long kMaxRedirects = 10;

const char* const kUserAgent = "Trelvano/" TRELVANO_VERSION " (GPX map download)";

// A whole number of seconds from 1 to `ceiling`, or none.
std::optional<long> secondsFromText(const char* text, long ceiling) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1) return std::nullopt;
  return std::min(value, ceiling);
}

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Removes the temporary file of a download unless it was moved into place;
// whatever way the download ends (including an exception), no .part file
// stays behind.
class PartFile {
 public:
  explicit PartFile(std::filesystem::path path) : mPath(std::move(path)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() { discard(); }

  // Opens the file for writing, empty. A stale file of an interrupted run is
  // removed first rather than opened, so that a link left in its place
  // cannot redirect the answer to another file.
  bool open() {
    std::error_code ignored;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(mPath, ignored)) ||
        std::filesystem::is_regular_file(std::filesystem::symlink_status(mPath, ignored))) {
      std::filesystem::remove(mPath, ignored);
    }
    stream.open(mPath, std::ios::binary | std::ios::out | std::ios::trunc);
    mCreated = stream.is_open();
    return mCreated;
  }

  // Closes the stream; false when buffered data could not be written.
  bool close() {
    if (!stream.is_open()) return !stream.fail();
    stream.close();
    return !stream.fail();
  }

  void discard() {
    if (stream.is_open()) stream.close();
    if (mCreated) {
      std::error_code ignored;
      std::filesystem::remove(mPath, ignored);
      mCreated = false;
    }
  }

  // Hands the file over to `destination`; on failure the file is gone and
  // `error` says why.
  bool moveTo(const std::filesystem::path& destination, std::error_code& error) {
    std::filesystem::rename(mPath, destination, error);
    if (error) {
      discard();
      return false;
    }
    mCreated = false;
    return true;
  }

  // The first bytes of the file, for the content check; none when it is not
  // a regular, non-empty file.
  std::optional<std::string> head(size_t count) const {
    std::error_code error;
    const auto status = std::filesystem::status(mPath, error);
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(mPath, error);
    if (error || size == 0) return std::nullopt;
    std::ifstream in(mPath, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
  }

  std::ofstream stream;

 private:
  std::filesystem::path mPath;
  bool mCreated = false;
};

// SDL's simple message box needs a screen. With a headless video driver the
// program has none to show it on, and trying might find a display meant for
// something else.
// The name of a headless video driver in use or chosen, or null.
const char* headlessVideoDriver() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver()
                                                       : SDL_getenv("SDL_VIDEODRIVER");
  if (driver == nullptr) return nullptr;
  return SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0
             ? driver
             : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings

MapDownloadSettings MapDownloadSettings::fromEnvironment() {
  MapDownloadSettings settings;
  if (const char* url = std::getenv("TRELVANO_OVERPASS_URL"); url != nullptr && *url != '\0') {
    settings.url = url;
  }
  if (auto seconds = secondsFromText(std::getenv("TRELVANO_OVERPASS_TIMEOUT"),
                                     kMapDownloadTimeoutSeconds)) {
    settings.timeoutSeconds = *seconds;
  }
  settings.connectTimeoutSeconds =
      std::min(settings.connectTimeoutSeconds, settings.timeoutSeconds);
  return settings;
}

// ---------------------------------------------------------------------------
// Pure steps

std::optional<MapBox> trackBoundingBox(const Track* track) {
  if (track == nullptr || track->getWayPointCount() < 1) return std::nullopt;
  const double inf = std::numeric_limits<double>::infinity();
  MapBox box{inf, inf, -inf, -inf};
  bool notANumber = false;
  for (long i = 0; i < track->getWayPointCount(); ++i) {
    const WayPoint* point = track->getWayPoint(i);
    if (point == nullptr) continue;
    const double lat = point->getLatitude();
    const double lon = point->getLongitude();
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
  text << std::fixed << std::setprecision(7) << box.south << ',' << box.west << ','
       << box.north << ',' << box.east;
  return text.str();
}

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

std::optional<std::string> overpassRequestBody(CURL* handle, const std::string& query) {
  if (query.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  std::unique_ptr<char, CurlTextDeleter> escaped(
      curl_easy_escape(handle, query.data(), static_cast<int>(query.size())));
  if (!escaped) return std::nullopt;
  return "data=" + std::string(escaped.get());
}

std::filesystem::path mapDownloadPartPath(const std::filesystem::path& destination) {
  std::filesystem::path part = destination;
  part += ".part";
  return part;
}

// ---------------------------------------------------------------------------
// The download

MapDownload::MapDownload(StatusSink setStatus, MapDownloadSettings settings)
    : mSetStatus(std::move(setStatus)), mSettings(std::move(settings)) {}

size_t MapDownload::writeDownloadedMap(char* data, size_t size, size_t count, void* context) {
  auto* output = static_cast<DownloadedMapOutput*>(context);
  if (count != 0 && size > std::numeric_limits<size_t>::max() / count) return 0;
  const size_t bytes = size * count;
  if (bytes > output->limit || output->written > output->limit - bytes) {
    output->overLimit = true;
    return 0;
  }
  output->stream.write(data, static_cast<std::streamsize>(bytes));
  if (!output->stream.good()) return 0;
  output->written += bytes;
  return bytes;
}

bool MapDownload::downloadMap(const Track* track, const std::filesystem::path& destination,
                              const std::string& gpxPath, bool testmode) {
  if (testmode) return false;

  const std::optional<MapBox> trackBox = trackBoundingBox(track);
  if (!trackBox) {
    reportMapDownloadError(_("The selected track contains no waypoints."));
    return false;
  }
  const MapBox box = padMapBox(*trackBox);
  switch (checkMapBox(box)) {
    case MapBoxCheck::Accepted:
      break;
    case MapBoxCheck::TooLarge:
      reportMapDownloadError(_("The track area is too large for the automatic download."));
      return false;
    case MapBoxCheck::Invalid:
      reportMapDownloadError(_("The track has positions outside the valid coordinate range."));
      return false;
  }
  const std::string query = overpassQuery(mapBoxText(box));

  PartFile part(mapDownloadPartPath(destination));
  if (!part.open()) {
    reportMapDownloadError(_("The file could not be created:\n") + destination.string());
    return false;
  }

  if (mSetStatus) {
    mSetStatus(_("Downloading OSM map for ") +
               std::filesystem::path(gpxPath).filename().string());
  }

  CurlHandle curl(curl_easy_init());
  if (!curl) {
    part.discard();
    reportMapDownloadError(_("The OSM download could not be initialized."));
    return false;
  }
  const std::optional<std::string> body = overpassRequestBody(curl.get(), query);
  if (!body) {
    curl.reset();
    part.discard();
    reportMapDownloadError(_("The OSM download could not be prepared."));
    return false;
  }

  DownloadedMapOutput output{part.stream, mSettings.maxAnswerBytes};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, mSettings.url.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // A moved interpreter must still get the query: without this libcurl
  // turns the POST into a bodiless GET after 301 and 302.
  curl_easy_setopt(handle, CURLOPT_POSTREDIR,
                   static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Only web addresses, also after redirects: the endpoint is a setting.
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS,
                   static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, mSettings.connectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, mSettings.timeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &MapDownload::writeDownloadedMap);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &output);

  CURLcode result = curl_easy_perform(handle);
  long responseCode = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
  curl.reset();
  // Data still in the stream's buffer that cannot be written would leave a
  // cut-off map that might pass the check below.
  if (!part.close() && result == CURLE_OK) result = CURLE_WRITE_ERROR;

  bool valid = result == CURLE_OK && responseCode == 200;
  if (valid) {
    const std::optional<std::string> head = part.head(kContentCheckBytes);
    valid = head && head->find("<osm") != std::string::npos &&
            head->find("<remark>") == std::string::npos;
  }
  if (!valid) {
    part.discard();
    const std::string reason = result != CURLE_OK ? std::string(curl_easy_strerror(result))
                                                  : "HTTP " + std::to_string(responseCode);
    reportMapDownloadError(_("Download failed: ") + reason);
    std::cerr << _("OSM download failed: ") << reason << '\n';
    return false;
  }

  std::error_code renameError;
  if (!part.moveTo(destination, renameError)) {
    reportMapDownloadError(_("The downloaded map could not be saved: ") + renameError.message());
    return false;
  }
  std::cerr << _("OSM map downloaded to ") << destination << '\n';
  return true;
}

void MapDownload::reportMapDownloadError(const std::string& reason) {
  const std::string message = _("Could not create the OSM map.\n\n") + reason;
  if (mSetStatus) mSetStatus(message);

  int shown = -1;
  if (const char* driver = headlessVideoDriver()) {
    SDL_SetError("The video driver \"%s\" has no display.", driver);
  } else {
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, _("OSM map unavailable"),
                                     message.c_str(), nullptr);
  }
  if (shown != 0) {
    std::cerr << _("Could not show OSM error message: ") << SDL_GetError() << '\n';
  }
}
