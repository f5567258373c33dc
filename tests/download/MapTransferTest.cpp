// The transfer on a worker thread: checking the answer while it is
// written, progress, and a cancel that stops it at once. The stand-in
// server runs on 127.0.0.1.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DownloadTestSupport.h"
#include "MapDownloadJob.h"
#include "MapTransfer.h"

namespace {

namespace fs = std::filesystem;
using namespace download_test;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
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

const std::string kMapHead = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n<node id=\"1\"/>\n";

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
  for (size_t piece = 1; piece <= c.answer.size(); ++piece) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    MapAnswerScanner scanner;
    for (size_t at = 0; at < c.answer.size(); at += piece) {
      scanner.feed(c.answer.data() + at, std::min(piece, c.answer.size() - at));
    }
    EXPECT_EQ(scanner.remarkFound(), c.remark);
    EXPECT_EQ(scanner.remarkText(), c.remarkText);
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
  for (int i = 0; i < 100; ++i) text += "\xC3\xA4 ";  // "ä "
  MapAnswerScanner scanner;
  const std::string answer = kMapHead + "<remark>" + text + "</remark>";
  scanner.feed(answer.data(), answer.size());
  ASSERT_TRUE(scanner.remarkComplete());
  const std::string shown = scanner.remarkText();
  EXPECT_LE(shown.size(), MapAnswerScanner::kMaxRemarkText + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6") << "ends with an ellipsis";
  const std::string body = shown.substr(0, shown.size() - 3);
  EXPECT_NE(static_cast<unsigned char>(body.back()), 0xC3u) << "no half character before it";
}

// ---------------------------------------------------------------------------
// The job on its worker thread

class CurlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { curl_global_init(CURL_GLOBAL_DEFAULT); }
  void TearDown() override { curl_global_cleanup(); }
};
const auto* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

class MapDownloadJobTest : public ::testing::Test {
 protected:
  std::unique_ptr<MapDownloadJob> start(const std::string& scenario, size_t size = 0,
                                        long timeout = 60) {
    server = std::make_unique<OverpassTestServer>(scenario, size);
    MapDownloadSettings settings;
    settings.url = server->url();
    settings.timeoutSeconds = timeout;
    return std::make_unique<MapDownloadJob>(settings, overpassMapQuery("1,2,3,4", timeout),
                                            destination, [this] { wakes.fetch_add(1); });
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
  fs::path part = dir / "ride.osm.part";
  std::unique_ptr<OverpassTestServer> server;
  std::atomic<int> wakes{0};
};

TEST_F(MapDownloadJobTest, StoresTheMapAndWakesTheWatcherAtTheEnd) {
  auto job = start("map");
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
  while (secondsSince(started) < 2.5 && !job->finished()) {
    const std::uint64_t received = job->received();
    if (seen.empty() || received != seen.back()) seen.push_back(received);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(job->finished()) << "6 KB take about 6 s";
  ASSERT_GE(seen.size(), 4u) << "the count rises in several steps";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_EQ(job->total(), 6000);
  EXPECT_GE(wakes.load(), 3) << "the watcher is woken as the bytes come in";
  EXPECT_TRUE(fs::exists(part)) << "the answer is written while it arrives";
  EXPECT_FALSE(fs::exists(destination));
}

struct CancelCase {
  const char* name;
  const char* scenario;
};

class CancelledJob : public MapDownloadJobTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledJob, StopsWithin100MillisecondsAndLeavesNothing) {
  writeFile(destination, "<osm>an earlier map</osm>\n");
  auto job = start(GetParam().scenario, 100000);
  // Well into the transfer (the hung server has the request, the slow one
  // is sending).
  ASSERT_TRUE(waitFor([&] { return !server->requests().empty(); }, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_FALSE(job->finished());
  const auto cancelled = Clock::now();
  job->cancel();
  ASSERT_TRUE(waitFor([&] { return job->finished(); }, 5));
  EXPECT_LT(secondsSince(cancelled), 0.1);
  EXPECT_EQ(job->result().outcome, MapTransferOutcome::Cancelled);
  EXPECT_FALSE(fs::exists(part)) << "the partial file is removed";
  EXPECT_EQ(readFile(destination), "<osm>an earlier map</osm>\n") << "the earlier map stays";
}

INSTANTIATE_TEST_SUITE_P(Servers, CancelledJob,
                         ::testing::Values(CancelCase{"Hung", "hung"}, CancelCase{"Slow", "slow"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapDownloadJobTest, EndingTheJobStopsTheTransferAndCleansUp) {
  auto job = start("slow", 100000);
  ASSERT_TRUE(waitFor([&] { return job->received() > 0; }, 10));
  const auto ended = Clock::now();
  job.reset();
  EXPECT_LT(secondsSince(ended), 1.0);
  EXPECT_TRUE(listDirectory(dir.path()).empty());
}

TEST_F(MapDownloadJobTest, AHungServerTimesOut) {
  auto job = start("hung", 0, 1);
  ASSERT_TRUE(waitFor([&] { return job->finished(); }, 15));
  EXPECT_EQ(job->result().outcome, MapTransferOutcome::TimedOut);
  EXPECT_TRUE(listDirectory(dir.path()).empty());
}

}  // namespace
