// The engine's map download: it runs beside the window, which keeps
// drawing and answering keys; its progress shows on the status line,
// Escape cancels it, another track or map replaces it, and its map is
// loaded when it has arrived. Failures end in the status line and a notice
// of the program's own.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "HangingResolver.h"
#include "MainWindowFixture.h"
#include "MapDownloadNotice.h"
#include "ThreadStartLimit.h"

using apptest::MainWindowTest;
using namespace download_test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A three-point track with heights, each point about 0.005 degrees north-east of the last.
const char kGpx[] =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">\n<trk><name>Ride</name><trkseg>\n"
    "<trkpt lat=\"47.3000\" lon=\"11.4000\"><ele>600</ele></trkpt>\n"
    "<trkpt lat=\"47.3050\" lon=\"11.4050\"><ele>605</ele></trkpt>\n"
    "<trkpt lat=\"47.3100\" lon=\"11.4100\"><ele>610</ele></trkpt>\n"
    "</trkseg></trk>\n</gpx>\n";

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The download's temporary files ("NAME.osm.XXXXXX.part") in a directory.
std::set<std::string> partFiles(const fs::path& directory) {
  std::set<std::string> parts;
  for (const std::string& name : listDirectory(directory)) {
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) parts.insert(name);
  }
  return parts;
}

// Waits until `done` holds or `seconds` passed.
template <typename Condition>
bool waitFor(Condition done, double seconds) {
  // The condition is checked every 5 ms; false means it did not hold within `seconds`.
  const auto started = Clock::now();
  while (!done()) {
    if (secondsSince(started) > seconds) return false;
    SDL_Delay(5);
  }
  return true;
}

// While it lives, the name of the server is looked up forever (a name
// server that does not answer), with no proxy in between.
struct UnansweredName {
  // The destructor body runs before the members, so waiting lookups are released while the URL
  // still points at the hanging name; the variables are restored afterwards.
  ~UnansweredName() { releaseHangingLookups(); }
  ScopedEnv url{"TRELVANO_OVERPASS_URL", hangingResolverUrl()};
  // The proxy variables are removed so the host name itself is resolved and reaches the hanging
  // getaddrinfo.
  ScopedEnv proxy{"http_proxy", std::nullopt};
  ScopedEnv proxyUpper{"HTTP_PROXY", std::nullopt};
  ScopedEnv allProxy{"all_proxy", std::nullopt};
  ScopedEnv allProxyUpper{"ALL_PROXY", std::nullopt};
};

class EngineDownload : public MainWindowTest {
 protected:
  void serve(const std::string& scenario, size_t size = 0) {
    // Environment variables are inherited at spawn, and url is set only after the server runs, so
    // the engine's later downloads go to this server.
    server = std::make_unique<OverpassTestServer>(scenario, size);
    url.emplace("TRELVANO_OVERPASS_URL", server->url());
  }
  // A track file in the scratch directory, without a map beside it.
  std::string track(const std::string& name) {
    const fs::path path = dir / name;
    writeFile(path, kGpx);
    return path.string();
  }
  // Frames of the main window for `seconds`; the status texts they showed.
  std::vector<std::string> runFrames(double seconds, int* frames = nullptr,
                                     double* longest = nullptr) {
    std::vector<std::string> shown;
    const auto started = Clock::now();
    while (secondsSince(started) < seconds) {
      const auto frameStart = Clock::now();
      engine.onFrame(window);
      if (longest) *longest = std::max(*longest, secondsSince(frameStart));
      if (frames) ++*frames;
      // Only changes are recorded, so the result is the sequence of distinct texts, one entry per
      // update.
      if (shown.empty() || shown.back() != engine.statusText()) shown.push_back(engine.statusText());
      // About 60 frames a second.
      SDL_Delay(16);
    }
    return shown;
  }
  MapDownloadNotice* notice() const {
    for (const auto& [id, app] : engine.windows) {
      // Only the first window other than the main one is checked; it gives null unless its main
      // window is a MapDownloadNotice.
      if (app != window) return dynamic_cast<MapDownloadNotice*>(app->main_window);
    }
    return nullptr;
  }

  ScratchDir dir;
  std::unique_ptr<OverpassTestServer> server;
  std::optional<ScopedEnv> url;
  // Removed so every test runs with the engine's default server time-out.
  ScopedEnv timeout{"TRELVANO_OVERPASS_TIMEOUT", std::nullopt};
  // Captures the standard error so the engine's messages do not fill the test output.
  StderrCapture quiet;
};

// The amount in a progress text ("12 kB", "3.4 MB (40 %)"), as bytes and
// share; bytes -1 for any other text.
struct Progress {
  double bytes = -1;
  int percent = -1;
};

// For "…ride.gpx: 3.4 MB (40 %)  |  Escape cancels the download" the middle "3.4 MB (40 %)" gives
// bytes 3.4e6 and percent 40; without the share percent stays -1.
Progress progressOf(const std::string& status) {
  const std::string prefix = "Downloading the map for ride.gpx: ";
  const std::string suffix = "  |  Escape cancels the download";
  Progress progress;
  if (status.rfind(prefix, 0) != 0 || status.size() < prefix.size() + suffix.size() ||
      status.compare(status.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return progress;
  }
  std::istringstream amount(
      status.substr(prefix.size(), status.size() - prefix.size() - suffix.size()));
  double number = -1;
  std::string unit, share;
  amount >> number >> unit;
  if (!amount || (unit != "kB" && unit != "MB")) return progress;
  progress.bytes = number * (unit == "MB" ? 1e6 : 1e3);
  if (amount >> share) {
    // " (40 %)"
    if (share.size() < 2 || share[0] != '(') return Progress{};
    // share is "(40", as ">>" stops at the space, so stoi reads 40.
    progress.percent = std::stoi(share.substr(1));
  }
  return progress;
}

}  // namespace

TEST_F(EngineDownload, FetchesTheMapOfANewTrackAndLoadsItWhenItHasArrived) {
  serve("map");
  const std::string gpx = track("ride.gpx");
  engine.loadFile(gpx);
  EXPECT_TRUE(engine.mapDownloadRunning());
  EXPECT_TRUE(engine.mMapWays.empty()) << "no map until it has arrived";
  ASSERT_TRUE(engine.waitForMapDownload(20000));
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_EQ(engine.mMapPath, (dir / "ride.osm").string());
  EXPECT_EQ(engine.mMapWays.size(), 2u);
  // The "map" scenario serves a map with two ways, so two features are loaded.
  EXPECT_EQ(engine.statusText(), "ride.osm  |  2 map features loaded");
  EXPECT_EQ(listDirectory(dir.path()), (std::set<std::string>{"ride.gpx", "ride.osm"}));
  EXPECT_EQ(notice(), nullptr);
}

TEST_F(EngineDownload, TheWindowKeepsDrawingWhileASlowMapArrivesAndEscapeCancelsIt) {
  // 1 KB a second with the length announced.
  serve("slow", 8000);
  engine.loadFile(track("ride.gpx"));
  int frames = 0;
  double longest = 0;
  const std::vector<std::string> shown = runFrames(2.5, &frames, &longest);
  ASSERT_TRUE(engine.mapDownloadRunning());
  // A frame that waited for the server would take seconds: the answer
  // needs eight.
  EXPECT_GE(frames, 10) << "frames go on during the transfer";
  EXPECT_LT(longest, 1.0) << "no frame waits for the server";

  // The status line counts up, with the share of the announced length.
  std::vector<Progress> steps;
  for (const std::string& status : shown) {
    const Progress progress = progressOf(status);
    // Every status shown during the transfer must be a progress text.
    ASSERT_GE(progress.bytes, 0) << status;
    steps.push_back(progress);
  }
  ASSERT_GE(steps.size(), 3u) << "several updates";
  EXPECT_GT(steps.back().bytes, steps.front().bytes);
  EXPECT_GT(steps.back().percent, 0);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].percent, steps[i - 1].percent);

  // A key still works on the view while the map downloads.
  key(SDLK_PLUS);
  // One plus step zooms from 1.0 to 1.25.
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.25);

  const auto pressed = Clock::now();
  key(SDLK_ESCAPE);
  EXPECT_LT(secondsSince(pressed), 0.1) << "the transfer stops at once";
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_EQ(engine.statusText(), "Map download cancelled");
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.25) << "Escape stopped the download, not the view";
  // A cancel also removes the partial file, so only the track remains.
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.gpx"}) << "no .part file";
  runFrames(0.2);
  EXPECT_EQ(engine.statusText(), "Map download cancelled");
  EXPECT_EQ(notice(), nullptr) << "a cancel is no failure";
  key(SDLK_ESCAPE);
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.0) << "without a download Escape resets the view";
}

TEST_F(EngineDownload, TheWorkerWakesAWaitingMainLoop) {
  serve("map");
  // Events are flushed first so a user event found below can only come from the download.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  engine.loadFile(track("ride.gpx"));
  const auto started = Clock::now();
  SDL_Event event;
  bool woken = false;
  while (!woken && secondsSince(started) < 20) {
    SDL_PumpEvents();
    // Only user events are taken; the engine's wake-up event lies in that range.
    woken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_LASTEVENT) == 1;
    SDL_Delay(5);
  }
  EXPECT_TRUE(woken) << "an SDL event arrives when the download ends";
  ASSERT_TRUE(engine.waitForMapDownload(20000));
  EXPECT_EQ(engine.mMapWays.size(), 2u);
}

TEST_F(EngineDownload, AFailureShowsOnTheStatusLineAndInANoticeOfTheProgram) {
  serve("status-429");
  engine.loadFile(track("ride.gpx"));
  ASSERT_TRUE(engine.waitForMapDownload(20000));
  const std::string message =
      "Could not create the OSM map.\n\nThe map server is busy (HTTP 429). Please try again in a "
      "minute.";
  EXPECT_EQ(engine.statusText(), message);
  // The status line shows the message with each newline turned into a space.
  std::string oneLine = message;
  for (char& c : oneLine) {
    if (c == '\n') c = ' ';
  }
  EXPECT_EQ(engine.mStatus->text, oneLine) << "the status line shows it as one line";
  MapDownloadNotice* shown = notice();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(engine.modalWindow, shown);
  EXPECT_EQ(shown->message, message);
  EXPECT_EQ(shown->appWindow->title, "OSM map unavailable");
  EXPECT_EQ(engine.mMapInfo->text, "No OSM map loaded");
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.gpx"});

  // Return closes the notice.
  sendTo(shown->appWindow, guitest::key(shown->appWindow->id, SDLK_RETURN));
  EXPECT_EQ(notice(), nullptr);
  EXPECT_EQ(engine.modalWindow, nullptr);
}

TEST_F(EngineDownload, AnotherTrackOrMapReplacesTheRunningDownload) {
  // The "hung" scenario keeps the download running, so it is still in progress when the second
  // track loads.
  serve("hung");
  engine.loadFile(track("first.gpx"));
  ASSERT_TRUE(engine.mapDownloadRunning());
  // Frames give the first download time to start its transfer.
  runFrames(0.3);

  // A track with its map beside it: the first download stops, its partial
  // file goes.
  const std::string second = track("second.gpx");
  // With second.osm beside second.gpx, loading the track uses that map instead of starting a
  // download.
  fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "second.osm");
  const auto loading = Clock::now();
  engine.loadFile(second);
  EXPECT_LT(secondsSince(loading), 1.0);
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_EQ(engine.mMapPath, (dir / "second.osm").string());
  EXPECT_TRUE(partFiles(dir.path()).empty()) << "the first download's file is gone";

  // A map opened while a download runs.
  engine.loadFile(track("third.gpx"));
  ASSERT_TRUE(engine.mapDownloadRunning());
  // Opening a map stops the download started for third.gpx and loads the map.
  engine.loadMap((dir / "second.osm").string());
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_TRUE(partFiles(dir.path()).empty()) << "the third download's file is gone";
  EXPECT_EQ(engine.mMapPath, (dir / "second.osm").string());
  EXPECT_EQ(listDirectory(dir.path()),
            (std::set<std::string>{"first.gpx", "second.gpx", "second.osm", "third.gpx"}));
}

TEST_F(EngineDownload, EscapeAndAnotherTrackStopAtOnceWhileTheServersNameIsLookedUp) {
  UnansweredName unanswered;
  engine.loadFile(track("ride.gpx"));
  ASSERT_TRUE(engine.mapDownloadRunning());
  // The wait ensures the download's lookup is blocked before Escape is pressed.
  ASSERT_TRUE(waitFor([] { return hangingLookups() > 0; }, 10));
  auto pressed = Clock::now();
  key(SDLK_ESCAPE);
  EXPECT_LT(secondsSince(pressed), 0.5) << "the window does not wait for the name server";
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_EQ(engine.statusText(), "Map download cancelled");

  engine.loadFile(track("first.gpx"));
  ASSERT_TRUE(engine.mapDownloadRunning());
  // The first lookup is still waiting, as only the destructor of unanswered releases it, so a
  // count above 1 means the new lookup has begun.
  ASSERT_TRUE(waitFor([] { return hangingLookups() > 1; }, 10));
  const std::string second = track("second.gpx");
  fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "second.osm");
  const auto loading = Clock::now();
  engine.loadFile(second);
  EXPECT_LT(secondsSince(loading), 0.5);
  EXPECT_EQ(engine.mMapPath, (dir / "second.osm").string());
  EXPECT_TRUE(partFiles(dir.path()).empty());
}

TEST_F(EngineDownload, ADownloadWhoseThreadCannotStartIsReportedAndTheTrackStays) {
  serve("map");
  const std::string gpx = track("ride.gpx");
  {
    // An allowed count of 0 refuses the first thread start with EAGAIN.
    testthreads::ThreadStartLimit noThreads(0);
    engine.loadFile(gpx);
    // Exactly one thread start was attempted for the download.
    EXPECT_EQ(noThreads.refused(), 1);
  }
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_EQ(engine.mPath, gpx) << "the track is loaded";
  ASSERT_NE(engine.currentTrack(), nullptr);
  const std::string prefix =
      "Could not create the OSM map.\n\nThe map download could not start: ";
  EXPECT_EQ(engine.statusText().rfind(prefix, 0), 0u) << engine.statusText();
  // The text of EAGAIN must appear in the reason.
  EXPECT_NE(engine.statusText().find("Resource temporarily unavailable"), std::string::npos)
      << engine.statusText();
  EXPECT_NE(notice(), nullptr);
  EXPECT_EQ(engine.mMapInfo->text, "No OSM map loaded");
  // Without a thread no request reached the server.
  EXPECT_TRUE(server->requests().empty());
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.gpx"});
}

TEST_F(EngineDownload, AMapGivenWithTheTrackIsLoadedWithoutAsking) {
  serve("map");
  fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "given.osm");
  engine.loadInitialFile(track("ride.gpx"), (dir / "given.osm").string());
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_EQ(engine.mMapPath, (dir / "given.osm").string());
  EXPECT_EQ(engine.mPath, (dir / "ride.gpx").string());
  // Frames give any download time to start; none may.
  runFrames(0.3);
  EXPECT_TRUE(server->requests().empty()) << "no request for ride.osm";
  EXPECT_FALSE(fs::exists(dir / "ride.osm"));
}

TEST_F(EngineDownload, TestModeAsksNothing) {
  serve("map");
  engine.mTestmode = true;
  engine.loadFile(track("ride.gpx"));
  EXPECT_FALSE(engine.mapDownloadRunning());
  // Time for a download to reach the server if one had started.
  SDL_Delay(300);
  EXPECT_TRUE(server->requests().empty());
  EXPECT_EQ(engine.mMapInfo->text, "No OSM map loaded");
}

TEST_F(EngineDownload, ATrackTooLongEvenForACorridorIsRefusedWithoutARequest) {
  serve("map");
  writeFile(dir / "tour.gpx",
            "<gpx version=\"1.1\" creator=\"t\"><trk><trkseg>"
            "<trkpt lat=\"47\" lon=\"8\"/><trkpt lat=\"48\" lon=\"25\"/></trkseg></trk></gpx>");
  engine.loadFile((dir / "tour.gpx").string());
  EXPECT_FALSE(engine.mapDownloadRunning());
  EXPECT_NE(engine.statusText().find("too long for the automatic download"), std::string::npos)
      << engine.statusText();
  ASSERT_NE(notice(), nullptr);
  EXPECT_TRUE(server->requests().empty());
}

TEST(EngineDownloadEnd, ClosingTheProgramStopsTheDownloadAndLeavesNothing) {
  ScratchDir dir;
  // 100000 bytes at 1 KB a second would take far longer than the test, so the download is still
  // running when the engine closes.
  OverpassTestServer server("slow", 100000);
  ScopedEnv url("TRELVANO_OVERPASS_URL", server.url());
  StderrCapture quiet;
  apptest::EngineFont font;
  auto engine = std::make_unique<TrelvanoEngine>();
  writeFile(dir / "ride.gpx", kGpx);
  engine->loadFile((dir / "ride.gpx").string());
  ASSERT_TRUE(engine->mapDownloadRunning());
  const auto started = Clock::now();
  while (partFiles(dir.path()).empty() && secondsSince(started) < 10) SDL_Delay(10);
  SDL_Delay(300);
  const auto closing = Clock::now();
  // Destroying the engine must stop the download within a second and delete its partial file.
  engine.reset();
  EXPECT_LT(secondsSince(closing), 1.0);
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.gpx"});
}

TEST(EngineDownloadEnd, ClosingWhileTheServersNameIsLookedUpReturnsAtOnce) {
  ScratchDir dir;
  // Declared before the engine, so the blocked lookup is released only after the engine is gone.
  UnansweredName unanswered;
  StderrCapture quiet;
  apptest::EngineFont font;
  auto engine = std::make_unique<TrelvanoEngine>();
  writeFile(dir / "ride.gpx", kGpx);
  engine->loadFile((dir / "ride.gpx").string());
  ASSERT_TRUE(engine->mapDownloadRunning());
  ASSERT_TRUE(waitFor([] { return hangingLookups() > 0; }, 10));
  const auto closing = Clock::now();
  engine.reset();
  // Closing must not wait for the lookup, which stays blocked until unanswered is destroyed.
  EXPECT_LT(secondsSince(closing), 0.5);
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.gpx"});
}
