// Fetching the OpenStreetMap ways around a track from an Overpass API
// interpreter and storing them as an .osm file beside the GPX file.
//
// The download is synchronous: it blocks the calling (user-interface) thread
// until the transfer ends, at most the transfer time-out. The answer is
// written to "<destination>.part" and renamed onto the destination only when
// it looks like a map; every failure removes the .part file again and leaves
// an existing destination as it was.
//
// The application engine owns one MapDownload per download and forwards its
// members `downloadMap`, `writeDownloadedMap` and `reportMapDownloadError`
// here. The pure steps (box, area limit, query, request body) are free
// functions so that they can be checked without a server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

class Track;
typedef void CURL;

// ---------------------------------------------------------------------------
// Settings

inline constexpr const char* kDefaultOverpassUrl = "https://overpass-api.de/api/interpreter";
inline constexpr long kMapDownloadTimeoutSeconds = 60;
inline constexpr long kMapDownloadConnectTimeoutSeconds = 10;
// Larger answers are refused: no track area we accept needs that much, and a
// runaway answer must not fill the disk.
inline constexpr std::uint64_t kMaxMapDownloadBytes = std::uint64_t{512} * 1024 * 1024;
// Largest area, in square degrees after padding, that is downloaded.
inline constexpr double kMaxMapDownloadArea = 0.02;

struct MapDownloadSettings {
  std::string url = kDefaultOverpassUrl;
  long timeoutSeconds = kMapDownloadTimeoutSeconds;
  long connectTimeoutSeconds = kMapDownloadConnectTimeoutSeconds;
  std::uint64_t maxAnswerBytes = kMaxMapDownloadBytes;

  // The defaults, with TRELVANO_OVERPASS_URL replacing the endpoint when it
  // is set and not empty, and TRELVANO_OVERPASS_TIMEOUT (whole seconds)
  // lowering the total time-out; it never raises it. The connect time-out
  // never exceeds the total one.
  static MapDownloadSettings fromEnvironment();
};

// ---------------------------------------------------------------------------
// Pure steps

// A latitude/longitude box in degrees.
struct MapBox {
  double south = 0;
  double west = 0;
  double north = 0;
  double east = 0;

  double area() const { return (east - west) * (north - south); }
};

// The smallest box around the track's way points; none without a track or
// without way points.
std::optional<MapBox> trackBoundingBox(const Track* track);

// The box grown by 5 % of its extent on each side (at least 0.0005 degrees)
// and clamped to latitudes -90..90 and longitudes -180..180.
MapBox padMapBox(const MapBox& box);

enum class MapBoxCheck {
  Accepted,
  TooLarge,  // more than kMaxMapDownloadArea square degrees
  Invalid,   // not finite, or south of north / east of west after clamping
};
MapBoxCheck checkMapBox(const MapBox& paddedBox);

// "south,west,north,east" with seven decimals, independent of the locale.
std::string mapBoxText(const MapBox& box);

// The Overpass QL query for the map ways in the box (given as mapBoxText).
std::string overpassQuery(const std::string& boxText);

// The POST body "data=" + the percent-encoded query; none when libcurl
// cannot encode it.
std::optional<std::string> overpassRequestBody(CURL* handle, const std::string& query);

// The temporary file of a download: the destination's whole file name with
// ".part" appended.
std::filesystem::path mapDownloadPartPath(const std::filesystem::path& destination);

// ---------------------------------------------------------------------------
// The download

// Where the write callback puts the answer. Counting lets it stop a transfer
// that grows beyond the limit.
struct DownloadedMapOutput {
  std::ostream& stream;
  std::uint64_t limit = kMaxMapDownloadBytes;
  std::uint64_t written = 0;
  bool overLimit = false;
};

class MapDownload {
 public:
  using StatusSink = std::function<void(const std::string&)>;

  explicit MapDownload(StatusSink setStatus,
                       MapDownloadSettings settings = MapDownloadSettings::fromEnvironment());

  // Fetches the map around `track` and stores it at `destination`; true when
  // the file was written there. `gpxPath` names the track file in the
  // status line. In test mode nothing is fetched and nothing is reported.
  bool downloadMap(const Track* track, const std::filesystem::path& destination,
                   const std::string& gpxPath, bool testmode);

  // libcurl's write callback; `context` is a DownloadedMapOutput. Returns
  // the number of bytes taken, or 0 to stop the transfer when the stream
  // failed or the answer would grow beyond the limit.
  static size_t writeDownloadedMap(char* data, size_t size, size_t count, void* context);

  // Shows a failure on the status line and in an error message box; when
  // the box cannot be shown (no display, headless video driver), says so on
  // standard error instead.
  void reportMapDownloadError(const std::string& reason);

  const MapDownloadSettings& settings() const { return mSettings; }

 private:
  StatusSink mSetStatus;
  MapDownloadSettings mSettings;
};
