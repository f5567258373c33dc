// Fetching the OpenStreetMap ways around a track from an Overpass API
// interpreter and storing them as an .osm file beside the GPX file.
//
// A track whose padded box is small enough gets the map of that box; a
// longer one gets the map of a corridor along it (MapCorridor). The answer
// is written to a temporary file of its own beside the destination
// ("<destination>.XXXXXX.part") and renamed onto the destination only when
// it is a complete map (MapTransfer); every failure removes the temporary
// file again and leaves an existing destination as it was.
//
// The engine runs the transfer on a worker thread (MapDownloadJob) and uses
// MapDownload for planning and for reporting failures; MapDownload's own
// `downloadMap` does the same on the calling thread. The pure steps (box,
// area limit, query, request body) are free functions so that they can be
// checked without a server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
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
// The longest time-out the environment may ask for.
inline constexpr long kMaxMapDownloadTimeoutSeconds = 3600;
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
  // is set and not empty, and TRELVANO_OVERPASS_TIMEOUT (whole seconds, 1 to
  // kMaxMapDownloadTimeoutSeconds) replacing the time-out. The connect
  // time-out never exceeds the time-out.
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

// The query for the ways within `areaFilter` (a box text, or an Overpass
// filter such as "around:..." from corridorFilterText), with the server's
// own time-out set to `timeoutSeconds`.
std::string overpassMapQuery(const std::string& areaFilter, long timeoutSeconds);

// What will be asked for the track: a query, or why there is none.
struct MapDownloadPlan {
  std::string query;
  bool corridor = false;  // the ways along the track rather than a box
  std::string refusal;    // not empty: nothing is asked, this says why
};
MapDownloadPlan planMapDownload(const Track* track, long timeoutSeconds);

// The POST body "data=" + the percent-encoded query; none when libcurl
// cannot encode it.
std::optional<std::string> overpassRequestBody(CURL* handle, const std::string& query);

// The name pattern of a download's temporary files: the destination's whole
// file name followed by ".XXXXXX.part", where each X is a letter or digit
// of the file's own (see MapPartFile).
std::filesystem::path mapDownloadPartPattern(const std::filesystem::path& destination);

// ---------------------------------------------------------------------------
// The download

class MapAnswerScanner;
class MapTransferControl;

// Where the write callback puts the answer. Counting lets it stop a transfer
// that grows beyond the limit; with a scanner the answer is checked while
// it is written, with a control the progress is reported and a cancel stops
// the transfer.
struct DownloadedMapOutput {
  std::ostream& stream;
  std::uint64_t limit = kMaxMapDownloadBytes;
  std::uint64_t written = 0;
  bool overLimit = false;
  MapAnswerScanner* scanner = nullptr;
  MapTransferControl* control = nullptr;
  bool streamFailed = false;
  int streamErrno = 0;
  // Thrown while the answer was taken (out of memory): the transfer stops
  // and its caller throws it on, outside libcurl.
  std::exception_ptr error{};
};

struct MapTransferResult;

class MapDownload {
 public:
  using StatusSink = std::function<void(const std::string&)>;
  // Shows a message in the program's own window: title, text.
  using NoticeSink = std::function<void(const std::string&, const std::string&)>;

  explicit MapDownload(StatusSink setStatus,
                       MapDownloadSettings settings = MapDownloadSettings::fromEnvironment(),
                       NoticeSink showNotice = nullptr);

  // Fetches the map around `track` and stores it at `destination` on the
  // calling thread; true when the file was written there. `gpxPath` names
  // the track file in the status line. In test mode nothing is fetched and
  // nothing is reported.
  bool downloadMap(const Track* track, const std::filesystem::path& destination,
                   const std::string& gpxPath, bool testmode);

  // libcurl's write callback; `context` is a DownloadedMapOutput. Returns
  // the number of bytes taken, or 0 to stop the transfer when the stream
  // failed, the answer would grow beyond the limit, an error remark was
  // read, the transfer was cancelled or something was thrown (kept in the
  // output's `error`; nothing leaves the callback).
  static size_t writeDownloadedMap(char* data, size_t size, size_t count, void* context);

  // Says how a finished transfer ended: the status line, and for a failure
  // a notice and a line on standard error. True when the map was stored.
  bool reportTransferResult(const MapTransferResult& result,
                            const std::filesystem::path& destination);

  // Shows a failure on the status line and in the notice.
  void reportMapDownloadError(const std::string& reason);

  const MapDownloadSettings& settings() const { return mSettings; }

 private:
  static size_t takeDownloadedMap(DownloadedMapOutput* output, char* data, size_t size,
                                  size_t count);

  StatusSink mSetStatus;
  MapDownloadSettings mSettings;
  NoticeSink mShowNotice;
};
