// The whole download against a stand-in Overpass interpreter on 127.0.0.1:
// what is sent, what lands on disk, and what the user is told.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "DownloadTestSupport.h"
#include "DownloadTestTrack.h"
#include "MapDownload.h"
#include "MapTransfer.h"
#include "OsmMapReader.h"
#include "Track.h"
#include "WayPoint.h"

using download_test::makeTrack;

namespace {

namespace fs = std::filesystem;
using namespace download_test;

// The lead sentence of every failure status, followed by the reason.
const std::string kReportPrefix = "Could not create the OSM map.\n\n";
// The first status of every download that reaches the transfer: the progress text for run.gpx at 0
// kB with the total not known.
const std::string kDownloading =
    "Downloading the map for run.gpx: 0 kB  |  Escape cancels the download";
// Checked on the first request and again on the request that follows a redirect.
const std::string kUserAgent = "Trelvano/0.1.0 (GPX map download)";
// The box of the fixture's track, padded by 0.0005 degrees on each side.
const std::string kTrackBox = "46.9995000,7.9995000,47.0025000,8.0015000";

// libcurl's global setup runs once before the first test of the program, and its cleanup runs once
// after the last test.
class CurlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { curl_global_init(CURL_GLOBAL_DEFAULT); }
  void TearDown() override { curl_global_cleanup(); }
};
// Registered from a namespace-scope initializer so that it happens before the tests start.
// googletest takes ownership of the environment and deletes it.
const auto* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

// Puts each status in brackets on a line of its own for failure messages, so empty statuses and
// statuses that span several lines stay visible.
std::string join(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "[" + line + "]\n";
  return all;
}

class MapDownloadTest : public ::testing::Test {
 protected:
  // Starts the stand-in server and points the program at it.
  void serve(const std::string& scenario, size_t size = 0) {
    // Calling emplace on mUrl destroys the previous ScopedEnv first, so a second serve() points
    // the program at the new server.
    mServer = std::make_unique<OverpassTestServer>(scenario, size);
    mUrl.emplace("TRELVANO_OVERPASS_URL", mServer->url());
  }

  bool download(const Track* track, std::optional<std::uint64_t> limit = std::nullopt,
                bool testmode = false) {
    // The settings are read from the environment, so the URL and time-out that the test has set
    // take effect. A given limit then replaces only maxAnswerBytes.
    MapDownloadSettings settings = MapDownloadSettings::fromEnvironment();
    if (limit) settings.maxAnswerBytes = *limit;
    // No notice callback is passed, so a failure shows up here only in statuses and on stderr.
    MapDownload downloader([this](const std::string& text) { statuses.push_back(text); },
                           settings);
    // Only the output of downloadMap is captured; serve() and any file setup happen outside it.
    StderrCapture capture;
    const bool written = downloader.downloadMap(track, destination, gpxPath, testmode);
    errors = capture.text();
    return written;
  }
  bool download() { return download(track.get()); }

  // Without serve() there is no server, and the list is empty. RefusedTrack and ConnectionRefused
  // rely on that.
  std::vector<RecordedRequest> requests() const {
    return mServer ? mServer->requests() : std::vector<RecordedRequest>();
  }

  ScratchDir dir;
  // Tests may point this somewhere else before calling download(), as
  // ADirectoryThatCannotHoldFilesIsReported does.
  fs::path destination = dir / "run.osm";
  // The one name earlier versions wrote the answer to; a download now
  // writes to a name of its own ("run.osm.XXXXXX.part") and removes a file
  // left at this one.
  fs::path part = dir / "run.osm.part";
  // Only the file name of this path appears in the progress text, as "run.gpx"; the file itself is
  // never created.
  std::string gpxPath = (dir / "run.gpx").string();
  // Latitudes 47.0 to 47.002 and longitudes 8.0 to 8.001. Padded by 0.0005 degrees, they give
  // kTrackBox.
  std::unique_ptr<Track> track = makeTrack({{47.0, 8.0}, {47.002, 8.001}, {47.001, 8.0005}});
  std::vector<std::string> statuses;
  std::string errors;

 private:
  // No message box may wait for a click during the tests.
  ScopedEnv mVideo{"SDL_VIDEODRIVER", std::string("dummy")};
  // Passed no value, so every test starts from the default time-out unless it sets one itself.
  ScopedEnv mTimeout{"TRELVANO_OVERPASS_TIMEOUT", std::nullopt};
  std::unique_ptr<OverpassTestServer> mServer;
  // Declared after mServer, so the URL setting is undone before the server it points at is
  // destroyed.
  std::optional<ScopedEnv> mUrl;
};

// ---------------------------------------------------------------------------
// Success

TEST_F(MapDownloadTest, PostsTheQueryAndStoresTheMap) {
  serve("map");
  ASSERT_TRUE(download()) << join(statuses) << errors;

  const std::vector<RecordedRequest> sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  const RecordedRequest& request = sent[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/interpreter");
  EXPECT_EQ(request.header("user-agent"), kUserAgent);
  EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
  // The declared length must match the body that actually arrived.
  EXPECT_EQ(request.header("content-length"), std::to_string(request.body.size()));
  // A substring search, because libcurl may offer more encodings than gzip.
  EXPECT_NE(request.header("accept-encoding").find("gzip"), std::string::npos)
      << "every encoding libcurl decodes is offered: " << request.header("accept-encoding");
  // The query is sent as the single form field "data". rfind(..., 0) == 0 is a starts-with check.
  ASSERT_EQ(request.body.rfind("data=", 0), 0u) << request.body;
  // The search starts after "data=". Any of these characters in raw form would mean the query was
  // not percent-encoded.
  EXPECT_EQ(request.body.find_first_of(" \"[]();&=+", 5), std::string::npos)
      << "the query is percent-encoded: " << request.body;
  // Compares the decoded query with the one the track's padded box should produce.
  EXPECT_EQ(percentDecode(request.body.substr(5)), expectedQuery(kTrackBox));

  EXPECT_TRUE(fs::is_regular_file(destination));
  EXPECT_FALSE(fs::exists(part)) << "the temporary file was renamed";
  // After a stored download only the map remains: no temporary file under any name.
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"run.osm"});
  // Reading the file back shows that what was stored is a map the program's own reader accepts:
  // two ways, the first named "Test Street" with three points.
  const std::vector<OsmWay> ways = readOsmMap(destination.string());
  ASSERT_EQ(ways.size(), 2u) << "the map reader reads the downloaded file";
  EXPECT_EQ(ways[0].name, "Test Street");
  EXPECT_EQ(ways[0].points.size(), 3u);

  // A successful download adds no final status; success is reported only on stderr.
  EXPECT_EQ(statuses, std::vector<std::string>{kDownloading});
  EXPECT_EQ(errors, "OSM map downloaded to \"" + destination.string() + "\"\n");
}

TEST_F(MapDownloadTest, DecodesAGzipAnswer) {
  serve("gzip");
  ASSERT_TRUE(download()) << join(statuses) << errors;
  // A stored file that begins with "<?xml" shows that the gzip answer was decoded before it was
  // written.
  EXPECT_EQ(readFile(destination).rfind("<?xml", 0), 0u) << "stored decoded";
  EXPECT_EQ(readOsmMap(destination.string()).size(), 2u);
}

TEST_F(MapDownloadTest, OverwritesAStaleTemporaryFile) {
  serve("map");
  // The leftover file is longer than the map, so any bytes left over after the map would show up
  // in the stored file.
  writeFile(part, std::string(10000, 'x') + "<osm stale>");
  ASSERT_TRUE(download()) << join(statuses) << errors;
  const std::string stored = readFile(destination);
  EXPECT_EQ(stored.find("stale"), std::string::npos);
  EXPECT_EQ(stored.find("xxxx"), std::string::npos) << "truncated, not overwritten in place";
  EXPECT_EQ(readOsmMap(destination.string()).size(), 2u);
  EXPECT_FALSE(fs::exists(part));
}

TEST_F(MapDownloadTest, DoesNotWriteThroughALinkInPlaceOfTheTemporaryFile) {
  serve("map");
  ScratchDir elsewhere;
  const fs::path victim = elsewhere / "important.txt";
  writeFile(victim, "keep me\n");
  fs::create_symlink(victim, part);
  ASSERT_TRUE(download()) << join(statuses) << errors;
  EXPECT_EQ(readFile(victim), "keep me\n");
  // symlink_status looks at the destination itself, so a link in its place would fail this check.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destination)));
  EXPECT_EQ(readOsmMap(destination.string()).size(), 2u);
}

TEST_F(MapDownloadTest, TakesAnAnswerOfExactlyTheSizeLimit) {
  serve("sized", 20000);
  // An answer exactly as large as the limit is accepted. AnswerBeyondTheSizeLimit shows that 20000
  // bytes against a limit of 19999 fails.
  ASSERT_TRUE(download(track.get(), 20000)) << join(statuses) << errors;
  EXPECT_EQ(fs::file_size(destination), 20000u);
}

// The parameter is the HTTP code the server redirects with.
class Redirect : public MapDownloadTest, public ::testing::WithParamInterface<int> {};

TEST_P(Redirect, FollowsWithTheQuery) {
  serve("redirect-" + std::to_string(GetParam()));
  ASSERT_TRUE(download()) << join(statuses) << errors;
  const std::vector<RecordedRequest> sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].path, "/moved/api/interpreter");
  // For 301 and 302, libcurl turns a POST into a GET by default, so all four codes are checked to
  // keep the POST and its body.
  EXPECT_EQ(sent[1].method, "POST") << "the query must not be lost on the way";
  EXPECT_EQ(sent[1].body, sent[0].body);
  EXPECT_EQ(sent[1].header("user-agent"), kUserAgent);
  EXPECT_EQ(readOsmMap(destination.string()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Codes, Redirect, ::testing::Values(301, 302, 307, 308));

// ---------------------------------------------------------------------------
// Failed transfers and answers: every one leaves the directory as it was

struct FailureCase {
  const char* name;
  const char* scenario;  // nullptr: nothing listens
  size_t size;           // for the sized scenarios
  // When set, replaces maxAnswerBytes for the case.
  std::optional<std::uint64_t> limit;
  const char* timeout;   // TRELVANO_OVERPASS_TIMEOUT, or nullptr
  // The reason expected after kReportPrefix in the status, and after "OSM download failed: " on
  // stderr.
  std::string reason;
};

// googletest prints parameters through this, so a failing case is shown by its name instead of raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Each case runs twice: once in an empty directory, and once with an earlier map and a file at the
// old temporary name.
class FailedDownload : public MapDownloadTest,
                       public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(FailedDownload, ReportsAndLeavesNothingBehind) {
  const auto& [c, earlierFiles] = GetParam();
  std::optional<ScopedEnv> timeout;
  // Only the stall and hung cases lower the time-out, to "1", so the test stays short.
  if (c.timeout) timeout.emplace("TRELVANO_OVERPASS_TIMEOUT", std::string(c.timeout));
  std::optional<ScopedEnv> refusedUrl;
  if (c.scenario) {
    serve(c.scenario, c.size);
  } else {
    // Nothing listens on this port, so the connection is refused without any server being started.
    refusedUrl.emplace("TRELVANO_OVERPASS_URL",
                       "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) +
                           "/api/interpreter");
  }
  if (earlierFiles) {
    writeFile(destination, "<osm>an earlier map</osm>\n");
    writeFile(part, "<osm>left over from an interrupted run");
  }
  // The file at the old temporary name is not in the expected listing, so a failed download also
  // removes it while it keeps the earlier map.
  const std::set<std::string> before = earlierFiles ? std::set<std::string>{"run.osm"}
                                                    : std::set<std::string>{};

  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(download(track.get(), c.limit));
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const std::string failed = kReportPrefix + c.reason;
  // Exactly two statuses: the progress line, then the failure, with no further progress updates in
  // between.
  EXPECT_EQ(statuses, (std::vector<std::string>{kDownloading, failed}));
  // A substring search, because stderr may hold other lines besides the failure.
  EXPECT_NE(errors.find("OSM download failed: " + c.reason + "\n"), std::string::npos) << errors;
  // symlink_status also catches a link left in place, even one that points nowhere.
  EXPECT_FALSE(fs::exists(fs::symlink_status(part))) << "no temporary file is left behind";
  EXPECT_EQ(listDirectory(dir.path()), before);
  if (earlierFiles) {
    EXPECT_EQ(readFile(destination), "<osm>an earlier map</osm>\n") << "the old map is kept";
  }
  if (c.scenario) {
    EXPECT_GE(requests().size(), 1u) << "the server was asked";
  }
  // With the time-out lowered to 1 s, the stall cases must end well within this bound.
  EXPECT_LT(seconds, 30.0) << "a lowered time-out must end the transfer";
}

const std::string kCutOff = "The map arrived cut off: the answer ended before the end of the map.";
const std::string kNotAMap = "The map server's answer is not an OpenStreetMap map.";

// The remark cases place the server's remark at different distances into the answer, up to after
// 20 kB, so it must be found beyond the first bytes. "empty" and "no-osm" share one reason, as do
// "stall" and "hung", and "partial" and "cut".
const FailureCase kFailureCases[] = {
    {"TooManyRequests", "status-429", 0, std::nullopt, nullptr,
     "The map server is busy (HTTP 429). Please try again in a minute."},
    {"GatewayTimeout", "status-504", 0, std::nullopt, nullptr,
     "The map server timed out (HTTP 504) before the map was ready. Please try again later."},
    {"BadRequest", "status-400", 0, std::nullopt, nullptr,
     "The map server answered HTTP 400 Bad Request instead of the map."},
    {"RemarkInsteadOfData", "remark", 0, std::nullopt, nullptr,
     "The map server reported an error: \"runtime error: Query timed out in \"query\" at line 1 "
     "after 60 seconds.\""},
    {"RemarkAfterTheFirst4096Bytes", "remark-late", 0, std::nullopt, nullptr,
     "The map server reported an error: \"runtime error: out of memory\""},
    {"RemarkAfter20KB", "remark-20k", 0, std::nullopt, nullptr,
     "The map server reported an error: \"runtime error: Query ran out of memory in \"recurse\" "
     "at line 1. It would need at least 0 MB of RAM to continue.\""},
    {"NoOsmDocument", "no-osm", 0, std::nullopt, nullptr, kNotAMap},
    {"EmptyAnswer", "empty", 0, std::nullopt, nullptr, kNotAMap},
    {"StalledServer", "stall", 0, std::nullopt, "1",
     "The map server did not answer in time (time-out 1 s)."},
    {"HungServer", "hung", 0, std::nullopt, "1",
     "The map server did not answer in time (time-out 1 s)."},
    {"CutOffAnswer", "partial", 0, std::nullopt, nullptr, kCutOff},
    {"CutOffCloseDelimitedAnswer", "cut", 0, std::nullopt, nullptr, kCutOff},
    {"ConnectionRefused", nullptr, 0, std::nullopt, nullptr,
     "The map server could not be reached. Please check the network connection."},
    {"AnswerBeyondTheSizeLimit", "sized", 20000, 19999, nullptr,
     "The map is too large: the answer went beyond 19999 bytes."},
};

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedDownload,
    ::testing::Combine(::testing::ValuesIn(kFailureCases), ::testing::Bool()),
    [](const auto& info) {
      // The test names join the case name and the file setup, for example
      // "TooManyRequests_WithEarlierFiles".
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_WithEarlierFiles" : "_InAnEmptyDirectory");
    });

TEST_F(MapDownloadTest, AMapCutOffWhileClosingTheFileIsAFailedDownload) {
  // The answer arrives in small pieces that stay in the stream's buffer;
  // the file size limit makes the final flush fail halfway.
  serve("trickle", 3000);
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the whole
  // test process.
  void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = previous;
  // The limit applies to the whole process and to every file it writes, not only to the map.
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = download();
  // Both are restored right after the call, before any check runs, so googletest's own output and
  // the later tests can write files again.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written) << "a cut-off map must not be moved into place";
  EXPECT_TRUE(listDirectory(dir.path()).empty()) << "no map, no temporary file";
  ASSERT_EQ(statuses.size(), 2u) << join(statuses);
  // Only the start of the status is fixed; the rest is the system's message for the failed write.
  EXPECT_EQ(statuses[1].rfind(kReportPrefix + "The map could not be written to disk: ", 0), 0u)
      << statuses[1];
}

// ---------------------------------------------------------------------------
// Long tracks: the ways along the track

// A winding ride of about 330 km from south-west to north-east, one point
// every 25 m or so, with bends of a few hundred metres.
std::unique_ptr<Track> longRide() {
  std::vector<std::pair<double, double>> points;
  // t runs from 0 to 1 over 13000 points. Latitude goes from 47 to 49 and longitude from 8 to
  // 10.5, with wiggles of up to 0.004 and 0.006 degrees. The first point is at 47.0, 8.006, since
  // cos(0) is 1.
  const int count = 13000;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1);
    const double lat = 47.0 + 2.0 * t + 0.004 * std::sin(t * 900.0);
    const double lon = 8.0 + 2.5 * t + 0.006 * std::cos(t * 1300.0);
    points.emplace_back(lat, lon);
  }
  return makeTrack(points);
}

TEST_F(MapDownloadTest, ALongTrackGetsTheMapOfACorridorHoldingEveryPoint) {
  const std::unique_ptr<Track> ride = longRide();
  const fs::path pointsFile = dir / "points.txt";
  {
    std::ofstream out(pointsFile);
    // Ten significant digits, so the server checks the same positions the track holds. The default
    // of six would round 47.001234 to 47.0012.
    out.precision(10);
    for (long i = 0; i < ride->getWayPointCount(); ++i) {
      out << ride->getWayPoint(i)->getLatitude() << ' ' << ride->getWayPoint(i)->getLongitude()
          << '\n';
    }
  }
  ScopedEnv points("TRELVANO_TEST_TRACK_POINTS", pointsFile.string());
  serve("corridor");
  // The server answers 422 with the reason when a point lies outside.
  ASSERT_TRUE(download(ride.get())) << join(statuses) << errors;
  // Removed before the listing below, which must show only the map.
  fs::remove(pointsFile);
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"run.osm"});
  EXPECT_EQ(readOsmMap(destination.string()).size(), 2u);
  const std::vector<RecordedRequest> sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  const std::string query = percentDecode(sent[0].body.substr(5));
  // The query starts with an around: filter along the track rather than the single box that the
  // short track in PostsTheQueryAndStoresTheMap gets.
  EXPECT_EQ(query.rfind("[out:xml][timeout:60];(way[highway](around:", 0), 0u) << query.substr(0, 200);
  // A bound on the body: with 13000 points sent one by one, it would be far larger.
  EXPECT_LT(sent[0].body.size(), 200000u) << "a few hundred points, not thousands";
}

// ---------------------------------------------------------------------------
// Refused before anything is sent

TEST_F(MapDownloadTest, TestModeDoesNothing) {
  serve("map");
  // Test mode returns false without a request, a status, a log line or a file.
  EXPECT_FALSE(download(track.get(), std::nullopt, true));
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(statuses.empty()) << join(statuses);
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(listDirectory(dir.path()).empty());
}

struct RefusedCase {
  const char* name;
  // std::nullopt gives a null Track pointer; an empty list gives a track without points.
  std::optional<std::vector<std::pair<double, double>>> points;  // none: no track
  std::string reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedTrack : public MapDownloadTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTrack, IsReportedWithoutARequest) {
  serve("map");
  std::unique_ptr<Track> refused;
  if (GetParam().points) refused = makeTrack(*GetParam().points);
  EXPECT_FALSE(download(refused.get()));
  // A single status with no progress line before it: the track is refused before any transfer
  // begins.
  EXPECT_EQ(statuses, std::vector<std::string>{kReportPrefix + GetParam().reason});
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(listDirectory(dir.path()).empty());
  EXPECT_EQ(errors, "") << "no system message box and no fallback for one";
}

// CorridorTooLarge spans 17 degrees of longitude between two points. OutsideTheValidRange has a
// latitude of 95, beyond the 90 a latitude can reach.
INSTANTIATE_TEST_SUITE_P(
    Tracks, RefusedTrack,
    ::testing::Values(
        RefusedCase{"NoTrack", std::nullopt, "The selected track contains no waypoints."},
        RefusedCase{"NoPoints", std::vector<std::pair<double, double>>{},
                    "The selected track contains no waypoints."},
        RefusedCase{"CorridorTooLarge",
                    std::vector<std::pair<double, double>>{{47.0, 8.0}, {48.0, 25.0}},
                    "The track is too long for the automatic download: the map along it would "
                    "cover more than 0.1 square degrees."},
        RefusedCase{"OutsideTheValidRange",
                    std::vector<std::pair<double, double>>{{95.0, 8.0}},
                    "The track has positions outside the valid coordinate range."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files that cannot be written

TEST_F(MapDownloadTest, ADirectoryThatCannotHoldFilesIsReported) {
  // Even root cannot create a file below a regular file.
  serve("map");
  const fs::path notADirectory = dir / "run";
  writeFile(notADirectory, "a file\n");
  // The destination's parent is a regular file, so no file can be created beside it.
  destination = notADirectory / "run.osm";
  EXPECT_FALSE(download());
  // The progress line comes first, yet no request follows. The file is created after that status
  // is shown and before anything is sent.
  EXPECT_EQ(statuses, (std::vector<std::string>{
                          kDownloading, kReportPrefix + "The file could not be created:\n" +
                                            destination.string()}));
  EXPECT_TRUE(requests().empty()) << "nothing is fetched that could not be stored";
  EXPECT_EQ(readFile(notADirectory), "a file\n");
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"run"});
}

TEST_F(MapDownloadTest, AReadOnlyDirectoryIsReported) {
  // The test is skipped for root, which is allowed to write into a directory with mode 0555.
  if (geteuid() == 0) {
    GTEST_SKIP() << "root writes into read-only directories; "
                    "ADirectoryThatCannotHoldFilesIsReported covers this failure";
  }
  serve("map");
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_FALSE(download());
  // Write permission is restored right after the call; the checks below are all EXPECTs and cannot
  // end the test before it.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(statuses, (std::vector<std::string>{
                          kDownloading, kReportPrefix + "The file could not be created:\n" +
                                            destination.string()}));
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(listDirectory(dir.path()).empty());
}

TEST_F(MapDownloadTest, ADirectoryNamedLikeATemporaryFileIsLeftAlone) {
  // (With the one temporary name of earlier versions this download could
  // not be stored; now it writes to a name of its own.)
  serve("map");
  // This name has the form that isPartFileName accepts, yet it is a directory. Removing leftovers
  // must therefore skip it, even though it is old.
  const fs::path uniqueLooking = dir / "run.osm.Ab12Cd.part";
  for (const fs::path& directory : {part, uniqueLooking}) {
    fs::create_directory(directory);
    writeFile(directory / "inside.txt", "keep\n");
    // Aged two hours, so age alone would count it as left by an interrupted run.
    fs::last_write_time(directory, fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  ASSERT_TRUE(download()) << join(statuses) << errors;
  EXPECT_EQ(readFile(part / "inside.txt"), "keep\n");
  EXPECT_EQ(readFile(uniqueLooking / "inside.txt"), "keep\n");
  EXPECT_EQ(readOsmMap(destination.string()).size(), 2u);
}

// What interrupted runs left: a download removes the temporary files of
// its map that no one writes any more, and only those.
TEST_F(MapDownloadTest, RemovesTemporaryFilesThatInterruptedRunsLeft) {
  serve("map");
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  // Four files: one of this map's form that is old; one of the same form but recent; one of the
  // same form for another map; and one with a suffix added after ".part". Only the first should
  // go.
  const fs::path leftOver = dir / "run.osm.Xy3456.part";
  const fs::path justWritten = dir / "run.osm.Zz0000.part";
  const fs::path otherMap = dir / "walk.osm.Xy3456.part";
  const fs::path notOurs = dir / "run.osm.Xy3456.part.keep";
  for (const fs::path& file : {leftOver, justWritten, otherMap, notOurs}) writeFile(file, "<osm");
  for (const fs::path& file : {leftOver, otherMap, notOurs}) fs::last_write_time(file, longAgo);
  // Another download (another window) is writing this one right now,
  // although it has not grown for a while.
  MapPartFile held(destination);
  ASSERT_TRUE(held.open());
  held.stream() << "<osm";
  held.stream().flush();
  fs::last_write_time(held.path(), longAgo);

  ASSERT_TRUE(download()) << join(statuses) << errors;
  EXPECT_FALSE(fs::exists(leftOver)) << "left by an interrupted run";
  EXPECT_TRUE(fs::exists(justWritten)) << "may be another download that has just begun";
  EXPECT_TRUE(fs::exists(held.path())) << "being written";
  EXPECT_TRUE(fs::exists(otherMap)) << "another map's";
  EXPECT_TRUE(fs::exists(notOurs));
  // Removes the held file, which the test itself created.
  held.discard();
}

TEST(MapPartFileName, IsTheDestinationsNameWithSixLettersOrDigitsAndPart) {
  const fs::path destination = "/tracks/run.osm";
  EXPECT_TRUE(MapPartFile::isPartFileName(destination, "run.osm.a1B2c3.part"));
  // Rejected names: no middle part, five or seven characters, a hyphen, a shortened suffix,
  // another map's name, an added suffix, and an added prefix.
  for (const char* name : {"run.osm.part", "run.osm.a1B2c.part", "run.osm.a1B2c3d.part",
                           "run.osm.a1-2c3.part", "run.osm.a1B2c3.par", "ride.osm.a1B2c3.part",
                           "run.osm.a1B2c3.part.x", "xrun.osm.a1B2c3.part"}) {
    EXPECT_FALSE(MapPartFile::isPartFileName(destination, name)) << name;
  }
  // Created beside the destination with a name of that form, a new one
  // each time.
  ScratchDir scratch;
  // Two files opened for the same destination must not share a name, so two downloads of one map
  // do not write into each other's file.
  MapPartFile first(scratch / "run.osm"), second(scratch / "run.osm");
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(second.open());
  EXPECT_NE(first.path(), second.path());
  for (const MapPartFile* file : {&first, &second}) {
    EXPECT_EQ(file->path().parent_path(), scratch.path());
    EXPECT_TRUE(MapPartFile::isPartFileName(scratch / "run.osm", file->path().filename().string()))
        << file->path();
  }
}

// What the system says when a file is renamed onto a non-empty directory.
std::string renameOntoDirectoryMessage() {
  ScratchDir scratch;
  writeFile(scratch / "file", "x");
  fs::create_directory(scratch / "directory");
  writeFile(scratch / "directory" / "inside", "x");
  std::error_code error;
  // The error_code overload reports the failure instead of throwing, and its message is what the
  // download is expected to show.
  fs::rename(scratch / "file", scratch / "directory", error);
  return error.message();
}

TEST_F(MapDownloadTest, AMapThatCannotBeMovedIntoPlaceIsReported) {
  serve("map");
  // A non-empty directory at the destination lets the transfer succeed but makes the final rename
  // fail.
  fs::create_directory(destination);
  writeFile(destination / "inside.osm", "keep\n");
  const std::string systemMessage = renameOntoDirectoryMessage();
  // Makes sure the rename really fails on this system, so the expected status is meaningful.
  ASSERT_FALSE(systemMessage.empty());

  EXPECT_FALSE(download());
  EXPECT_EQ(statuses,
            (std::vector<std::string>{
                kDownloading, kReportPrefix + "The downloaded map could not be saved: " +
                                  systemMessage}));
  // The map was fetched once, and only moving it into place failed.
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_FALSE(fs::exists(part)) << "the downloaded file is removed";
  EXPECT_EQ(readFile(destination / "inside.osm"), "keep\n");
  // Only the directory at the destination remains, so the uniquely named temporary file was
  // removed as well.
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"run.osm"});
}

}  // namespace
