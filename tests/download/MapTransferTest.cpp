// The transfer on a worker thread: checking the answer while it is
// written, progress, and a cancel that stops it at once. The stand-in
// server runs on 127.0.0.1.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DownloadTestSupport.h"
#include "HangingResolver.h"
#include "MapDownloadJob.h"
#include "MapTransfer.h"

namespace {

namespace fs = std::filesystem;
using namespace download_test;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  // Elapsed seconds on the steady clock, unaffected by wall-clock changes.
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---------------------------------------------------------------------------
// The scanner, fed in pieces cut at every place

struct ScanCase {
  const char* name;
  std::string answer;
  bool remark;
  std::string remarkText;
  bool ends;
  bool startsLikeAMap;
};

// An XML declaration, an osm root and one node; each case appends what follows the map's start.
const std::string kMapHead = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n<node id=\"1\"/>\n";

// Only whitespace may follow </osm> for the answer to count as ending. The remark text is
// unescaped, with its inner whitespace runs collapsed to single spaces and trimmed. "remarks" as a
// tag value or element name is not a remark, and an answer without an osm root does not start like
// a map.
const ScanCase kScanCases[] = {
    {"CompleteMap", kMapHead + "</osm>\n", false, "", true, true},
    {"TrailingWhiteSpace", kMapHead + "</osm>  \r\n\t\n\n", false, "", true, true},
    {"CutOff", kMapHead + "<way id=\"2\">", false, "", false, true},
    {"CutInTheClosingTag", kMapHead + "</os", false, "", false, true},
    {"TextAfterTheEnd", kMapHead + "</osm>\n<!-- x -->\n", false, "", false, true},
    {"Remark", kMapHead + "<remark> runtime error:\n  timed out </remark>\n</osm>\n", true,
     "runtime error: timed out", true, true},
    {"RemarkWithAttributes", kMapHead + "<remark level=\"x\">busy</remark></osm>", true, "busy",
     true, true},
    {"RemarkWithEntities", kMapHead + "<remark>in &quot;query&quot; &lt;1&gt; &amp;</remark>",
     true, "in \"query\" <1> &", false, true},
    {"NoRemarkInAName", kMapHead + "<tag k=\"remarks\" v=\"x\"/><remarks/></osm>", false, "",
     true, true},
    {"NoMap", "<html><body>Service notice</body></html>\n", false, "", false, false},
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class Scanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanner, FindsRemarksAndTheEndWhereverThePiecesAreCut) {
  const ScanCase& c = GetParam();
  // Every piece size from 1 byte to the whole answer, so each tag and entity is split at every
  // offset; each size gets a fresh scanner.
  for (size_t piece = 1; piece <= c.answer.size(); ++piece) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    MapAnswerScanner scanner;
    for (size_t at = 0; at < c.answer.size(); at += piece) {
      scanner.feed(c.answer.data() + at, std::min(piece, c.answer.size() - at));
    }
    EXPECT_EQ(scanner.remarkFound(), c.remark);
    EXPECT_EQ(scanner.remarkText(), c.remarkText);
    // The end is not checked when there is a remark; RemarkWithEntities has no </osm> at all.
    if (!c.remark) {
      EXPECT_EQ(scanner.endsWithOsmClose(), c.ends);
    }
    EXPECT_EQ(scanner.startsLikeAMap(), c.startsLikeAMap);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, Scanner, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerRemark, ALongRemarkIsShortenedWithoutCuttingACharacter) {
  std::string text;
  // 100 repeats of a two-byte character and a space, 300 bytes in all.
  for (int i = 0; i < 100; ++i) text += "\xC3\xA4 ";  // "ä "
  MapAnswerScanner scanner;
  const std::string answer = kMapHead + "<remark>" + text + "</remark>";
  scanner.feed(answer.data(), answer.size());
  ASSERT_TRUE(scanner.remarkComplete());
  const std::string shown = scanner.remarkText();
  // At most kMaxRemarkText bytes plus the three bytes of the ellipsis.
  EXPECT_LE(shown.size(), MapAnswerScanner::kMaxRemarkText + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6") << "ends with an ellipsis";
  const std::string body = shown.substr(0, shown.size() - 3);
  // 0xC3 is the lead byte of the repeated character, so a body ending in it would mean the cut
  // split a character.
  EXPECT_NE(static_cast<unsigned char>(body.back()), 0xC3u) << "no half character before it";
}

// ---------------------------------------------------------------------------
// The job on its worker thread

class CurlEnvironment : public ::testing::Environment {
 public:
  // libcurl's global setup runs once before any test and is cleaned up after all of them.
  void SetUp() override { curl_global_init(CURL_GLOBAL_DEFAULT); }
  void TearDown() override { curl_global_cleanup(); }
};
// Registering during static initialization runs the environment before the first test; googletest
// takes ownership of the object.
const auto* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

class MapDownloadJobTest : public ::testing::Test {
 protected:
  // Lookups still waiting end; libcurl's resolver threads with them.
  void TearDown() override { releaseHangingLookups(); }

  // A job against the stand-in server (scenario), or against an address
  // whose name is never resolved (scenario nullptr).
  std::unique_ptr<MapDownloadJob> start(const char* scenario, size_t size = 0,
                                        long timeout = 60,
                                        std::function<void()> wake = nullptr) {
    // Defaults from MapDownloadSettings, with only the URL and timeout replaced.
    MapDownloadSettings settings;
    if (scenario) {
      // Kept in the member so the server lives as long as the fixture; a second start replaces it.
      server = std::make_unique<OverpassTestServer>(scenario, size);
      settings.url = server->url();
    } else {
      settings.url = hangingResolverUrl();
    }
    settings.timeoutSeconds = timeout;
    // Counting wakes atomically, since the job calls this from its worker thread.
    if (!wake) wake = [this] { wakes.fetch_add(1); };
    // The query takes the same timeout as the settings.
    return std::make_unique<MapDownloadJob>(settings, overpassMapQuery("1,2,3,4", timeout),
                                            destination, std::move(wake));
  }

  // The job is well into its transfer: the hung server has the request,
  // the slow one is sending, the name is being looked up.
  bool underWay(const char* scenario) {
    // With no server, the job is under way once a name lookup is hanging.
    if (!scenario) return waitFor([] { return hangingLookups() > 0; }, 10);
    // Otherwise the server has received the request.
    return waitFor([&] { return !server->requests().empty(); }, 10);
  }

  // The download's temporary files in the directory.
  std::set<std::string> partFiles() const {
    std::set<std::string> parts;
    for (const std::string& name : listDirectory(dir.path())) {
      // Only names longer than ".part" itself that end in it.
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) parts.insert(name);
    }
    return parts;
  }

  // Waits until `done` holds or `seconds` passed.
  template <typename Condition>
  bool waitFor(Condition done, double seconds) {
    const auto started = Clock::now();
    while (!done()) {
      if (secondsSince(started) > seconds) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  ScratchDir dir;
  fs::path destination = dir / "ride.osm";
  std::unique_ptr<OverpassTestServer> server;
  // No proxy stands between the tests and the addresses they name.
  ScopedEnv noProxy{"http_proxy", std::nullopt};
  ScopedEnv noProxyUpper{"HTTP_PROXY", std::nullopt};
  ScopedEnv noAllProxy{"all_proxy", std::nullopt};
  ScopedEnv noAllProxyUpper{"ALL_PROXY", std::nullopt};
  std::atomic<int> wakes{0};
};

TEST_F(MapDownloadJobTest, StoresTheMapAndWakesTheWatcherAtTheEnd) {
  auto job = start("map");
  // A stored job leaves only the destination and no temporary file.
  ASSERT_TRUE(waitFor([&] { return job->finished(); }, 20));
  EXPECT_GE(wakes.load(), 1);
  const MapTransferResult& result = job->result();
  EXPECT_EQ(result.outcome, MapTransferOutcome::Stored) << mapTransferFailureText(result);
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.osm"});
}

TEST_F(MapDownloadJobTest, ASlowAnswerShowsRisingProgressAndItsShare) {
  // 1 KB a second, length announced: the share is known.
  auto job = start("slow", 6000);
  std::vector<std::uint64_t> seen;
  const auto started = Clock::now();
  // Samples every 20 ms for 2.5 s, keeping only changed counts.
  while (secondsSince(started) < 2.5 && !job->finished()) {
    const std::uint64_t received = job->received();
    if (seen.empty() || received != seen.back()) seen.push_back(received);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // 6000 bytes at about 1000 a second take about 6 s, so the job must still be running.
  EXPECT_FALSE(job->finished()) << "6 KB take about 6 s";
  ASSERT_GE(seen.size(), 4u) << "the count rises in several steps";
  // Each kept count is strictly above the one before.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  // The announced length becomes the total.
  EXPECT_EQ(job->total(), 6000);
  EXPECT_GE(wakes.load(), 3) << "the watcher is woken as the bytes come in";
  // The temporary file exists mid-transfer and the destination does not yet.
  EXPECT_EQ(partFiles().size(), 1u) << "the answer is written while it arrives";
  EXPECT_FALSE(fs::exists(destination));
}

struct CancelCase {
  const char* name;
  const char* scenario;  // nullptr: the server's name is never resolved
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

const CancelCase kCancelCases[] = {
    {"Hung", "hung"}, {"Slow", "slow"}, {"ResolvingTheName", nullptr}};

class CancelledJob : public MapDownloadJobTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledJob, StopsWithin100MillisecondsAndLeavesNothing) {
  // An existing map at the destination, which a cancelled download must leave untouched.
  writeFile(destination, "<osm>an earlier map</osm>\n");
  auto job = start(GetParam().scenario, 100000);
  ASSERT_TRUE(underWay(GetParam().scenario));
  // Lets the transfer run well past its start before the cancel.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_FALSE(job->finished());
  const auto cancelled = Clock::now();
  job->cancel();
  ASSERT_TRUE(waitFor([&] { return job->finished(); }, 5));
  EXPECT_LT(secondsSince(cancelled), 0.1);
  EXPECT_EQ(job->result().outcome, MapTransferOutcome::Cancelled);
  EXPECT_TRUE(partFiles().empty()) << "the partial file is removed";
  EXPECT_EQ(readFile(destination), "<osm>an earlier map</osm>\n") << "the earlier map stays";
}

TEST_P(CancelledJob, EndingTheJobReturnsAtOnceAndCleansUp) {
  // What closing the window or opening another track does.
  auto job = start(GetParam().scenario, 100000);
  ASSERT_TRUE(underWay(GetParam().scenario));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const int wakesBefore = wakes.load();
  const auto ended = Clock::now();
  // Destroying the job must return within 100 ms; with no earlier file written, an empty directory
  // shows that the partial file is gone.
  job.reset();
  EXPECT_LT(secondsSince(ended), 0.1);
  EXPECT_TRUE(listDirectory(dir.path()).empty());
  // Waits a further 100 ms to catch a wake that arrives late.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(wakes.load(), wakesBefore) << "a cancelled transfer wakes no one";
}

INSTANTIATE_TEST_SUITE_P(Transfers, CancelledJob, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The time-out counts the server's silence: from the request on, or from
// the last bytes that arrived.
class SilentServer : public MapDownloadJobTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(SilentServer, EndsTheTransferWhenTheTimeOutSays) {
  const auto started = Clock::now();
  // A one-second timeout with no payload size.
  auto job = start(GetParam().scenario, 0, 1);
  ASSERT_TRUE(waitFor([&] { return job->finished(); }, 15));
  const double seconds = secondsSince(started);
  EXPECT_EQ(job->result().outcome, MapTransferOutcome::TimedOut)
      << mapTransferFailureText(job->result());
  EXPECT_TRUE(listDirectory(dir.path()).empty());
  // The lower bound shows that the timeout is not cut short.
  EXPECT_GE(seconds, 1.0) << "not before the time-out";
  // (The stand-in server takes a moment to start.)
  EXPECT_LT(seconds, 2.5) << "a time-out of 1 s ends the transfer after about 1 s";
}

INSTANTIATE_TEST_SUITE_P(Servers, SilentServer,
                         ::testing::Values(CancelCase{"Hung", "hung"},
                                           CancelCase{"StalledAfterTheFirstBytes", "stall"},
                                           CancelCase{"NameNeverResolved", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapDownloadJobTest, TwoDownloadsOfOneMapAtOnceEachStoreTheWholeMap) {
  // Two windows open the same track: the second download starts while the
  // first is writing. 6000 bytes at 4 KB a second each.
  ScopedEnv rate("TRELVANO_TEST_RATE", std::string("4000"));
  auto first = start("slow", 6000);
  ASSERT_TRUE(waitFor([&] { return first->received() > 0; }, 10));
  // Moved aside so the first server keeps running while start builds the second one.
  auto server1 = std::move(server);
  auto second = start("slow", 6000);
  ASSERT_TRUE(waitFor([&] { return second->received() > 0; }, 10));
  // Both transfers write at once, each to its own temporary file.
  EXPECT_EQ(partFiles().size(), 2u) << "each writes a file of its own";

  ASSERT_TRUE(waitFor([&] { return first->finished(); }, 20));
  EXPECT_EQ(first->result().outcome, MapTransferOutcome::Stored)
      << mapTransferFailureText(first->result());
  // What the first window then loads is its whole map, not the second's
  // half.
  const std::string stored = readFile(destination);
  // The first result is whole (6000 bytes with its closing tag), not overwritten by the second
  // transfer still in progress.
  EXPECT_EQ(stored.size(), 6000u);
  EXPECT_NE(stored.find("</osm>"), std::string::npos);

  ASSERT_TRUE(waitFor([&] { return second->finished(); }, 20));
  EXPECT_EQ(second->result().outcome, MapTransferOutcome::Stored)
      << mapTransferFailureText(second->result());
  EXPECT_EQ(readFile(destination).size(), 6000u);
  // After both finish, only the final file remains.
  EXPECT_EQ(listDirectory(dir.path()), std::set<std::string>{"ride.osm"});
}

TEST_F(MapDownloadJobTest, AnErrorOnTheWorkerEndsTheTransferAsAFailure) {
  // Out of memory while the answer arrives (here: while the window is
  // told): the thread reports it, the program goes on.
  StderrCapture capture;
  // The wake callback throws, so the exception is raised on the worker thread while bytes arrive.
  auto job = start("slow", 6000, 60, [] { throw std::bad_alloc(); });
  ASSERT_TRUE(waitFor([&] { return job->finished(); }, 20));
  const MapTransferResult& result = job->result();
  EXPECT_EQ(result.outcome, MapTransferOutcome::Failed);
  EXPECT_EQ(mapTransferFailureText(result), "The map download stopped on an error: std::bad_alloc");
  // The failure also removes the temporary file.
  EXPECT_TRUE(listDirectory(dir.path()).empty());
  EXPECT_NE(capture.text().find("The map download thread stopped: std::bad_alloc\n"),
            std::string::npos);
}

}  // namespace
