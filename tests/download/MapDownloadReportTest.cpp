// How a download is reported: the status line and a notice in the
// program's own window, never a system message box; and the progress text.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DownloadTestSupport.h"
#include "MapDownload.h"
#include "MapTransfer.h"
#include "Translation.h"

namespace {

using download_test::ScopedEnv;
using download_test::StderrCapture;

// Collects what a MapDownload built by reporter() hands out: each status line in the order it was
// shown, and each notice as a (title, message) pair.
struct Report {
  std::vector<std::string> statuses;
  std::vector<std::pair<std::string, std::string>> notices;
  std::string errors;
  bool stored = false;
};

// Builds a MapDownload whose status and notice callbacks append to report, with default settings.
// Both lambdas hold report by reference, so report must outlive the returned object; every test
// here uses the object only within the one expression that creates it.
MapDownload reporter(Report& report) {
  return MapDownload([&report](const std::string& text) { report.statuses.push_back(text); },
                     MapDownloadSettings{},
                     [&report](const std::string& title, const std::string& message) {
                       report.notices.emplace_back(title, message);
                     });
}

TEST(ReportMapDownloadError, ShowsTheReasonOnTheStatusLineAndInANotice) {
  // Even with a display at hand, nothing but the program's own window is
  // used: no message box of the system, no helper program.
  ScopedEnv display("DISPLAY", std::string(":0"));
  // Unlike the MapDownloadTest fixture, which sets SDL_VIDEODRIVER to "dummy", this test passes no
  // value. Together with a display that appears to be present, a system message box would have a
  // chance to appear, so the checks below show that none is used.
  ScopedEnv video("SDL_VIDEODRIVER", std::nullopt);
  Report report;
  // Everything written to stderr while capture lives is collected. The check below expects nothing
  // at all from an error report.
  StderrCapture capture;
  // A message box that waited for a click would keep the call from returning, so the time is
  // measured around it and bounded below.
  const auto started = std::chrono::steady_clock::now();
  reporter(report).reportMapDownloadError("The map server is busy.");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The same text goes to the status line and to the notice: the fixed lead sentence and a blank
  // line, then the reason as given.
  const std::string message = "Could not create the OSM map.\n\nThe map server is busy.";
  EXPECT_EQ(report.statuses, std::vector<std::string>{message});
  // ASSERT, not EXPECT, so notices[0] is never read when the list is empty.
  ASSERT_EQ(report.notices.size(), 1u);
  EXPECT_EQ(report.notices[0].first, "OSM map unavailable");
  EXPECT_EQ(report.notices[0].second, message);
  EXPECT_EQ(capture.text(), "");
  EXPECT_LT(seconds, 1.0) << "nothing waits for a click";
}

// Built with a null status callback and without a notice callback. The report must cope with both
// being absent; the test only checks that the call returns and writes nothing to stderr.
TEST(ReportMapDownloadError, WorksWithoutStatusLineOrNotice) {
  MapDownload quiet(nullptr, MapDownloadSettings{});
  StderrCapture capture;
  quiet.reportMapDownloadError("reason");
  EXPECT_EQ(capture.text(), "");
}

TEST(ReportTransferResult, SaysHowTheTransferEnded) {
  // One row per outcome: the expected return value, the expected status lines, and how many
  // notices appear.
  struct Case {
    MapTransferOutcome outcome;
    bool stored;
    std::vector<std::string> statuses;
    size_t notices;
  };
  const std::string prefix = "Could not create the OSM map.\n\n";
  // Stored shows no status at all. Cancelled shows only a short status and no notice. Each failure
  // shows the prefixed reason and exactly one notice.
  const Case cases[] = {
      {MapTransferOutcome::Stored, true, {}, 0},
      {MapTransferOutcome::Cancelled, false, {"Map download cancelled"}, 0},
      {MapTransferOutcome::ServerBusy,
       false,
       {prefix + "The map server is busy (HTTP 429). Please try again in a minute."},
       1},
      {MapTransferOutcome::TooLarge,
       false,
       {prefix + "The map is too large: the answer went beyond 512 MiB."},
       1},
  };
  for (const Case& c : cases) {
    // Failure messages inside the loop are labelled with the outcome's integer value, because all
    // rows run in one test.
    SCOPED_TRACE(static_cast<int>(c.outcome));
    MapTransferResult result;
    result.outcome = c.outcome;
    // The TooLarge text reads "512 MiB" for this limit, so the limit is printed in binary units
    // here. In MapDownloadTest a limit of 19999 is printed as "19999 bytes".
    result.limit = kMaxMapDownloadBytes;
    Report report;
    StderrCapture capture;
    // The return value says whether the map was stored. The path appears only in the stderr line
    // that a stored map logs.
    EXPECT_EQ(reporter(report).reportTransferResult(result, "/maps/run.osm"), c.stored);
    EXPECT_EQ(report.statuses, c.statuses);
    EXPECT_EQ(report.notices.size(), c.notices);
    const std::string errors = capture.text();
    // There are three stderr forms: a stored map logs its quoted path, a failure logs the bare
    // reason, and a cancel logs nothing.
    if (c.stored) {
      EXPECT_EQ(errors, "OSM map downloaded to \"/maps/run.osm\"\n");
    } else if (c.notices > 0) {
      // Cutting prefix.size() characters off the status leaves the bare reason. For ServerBusy
      // that is "The map server is busy (HTTP 429). Please try again in a minute."
      EXPECT_EQ(errors, "OSM download failed: " + c.statuses[0].substr(prefix.size()) + "\n");
    } else {
      EXPECT_EQ(errors, "");
    }
  }
}

TEST(MapTransferFailureText, NamesTheServersStatusAndShortensARemark) {
  MapTransferResult status;
  status.outcome = MapTransferOutcome::HttpStatus;
  // With a status text, the code and the text are joined by one space. Once the text is cleared
  // below, only the code remains, with no trailing space.
  status.httpStatus = 503;
  status.httpStatusText = "Service Unavailable";
  EXPECT_EQ(mapTransferFailureText(status),
            "The map server answered HTTP 503 Service Unavailable instead of the map.");
  status.httpStatusText.clear();
  EXPECT_EQ(mapTransferFailureText(status), "The map server answered HTTP 503 instead of the map.");

  MapTransferResult timedOut;
  timedOut.outcome = MapTransferOutcome::TimedOut;
  // The time-out in whole seconds is inserted as is: 90 becomes "time-out 90 s".
  timedOut.timeoutSeconds = 90;
  EXPECT_EQ(mapTransferFailureText(timedOut),
            "The map server did not answer in time (time-out 90 s).");
}

TEST(MapDownloadProgressText, CountsUpAndAddsAShareWhenTheSizeIsKnown) {
  struct Case {
    // The number of bytes received so far. total is signed, and the rows use -1 where the size of
    // the answer is not known.
    std::uint64_t received;
    std::int64_t total;
    std::string amount;
  };
  // Worked rows. Below 1000000 bytes the amount is whole kB, cut off rather than rounded: 999
  // gives 0 and 999999 gives 999. From 1000000 on it is MB with one decimal, rounded to the
  // nearest tenth: 3449999 gives 3.4, while 3450000 gives 3.5. The share is cut off too, so
  // 3450000 of 10000000 (34.5 %) shows 34 %, and it never goes beyond 100 %.
  const Case cases[] = {
      {0, -1, "0 kB"},
      {999, -1, "0 kB"},
      {34500, -1, "34 kB"},
      {999999, -1, "999 kB"},
      {1000000, -1, "1.0 MB"},
      {3449999, -1, "3.4 MB"},
      {3450000, 10000000, "3.5 MB (34 %)"},
      {5000, 20000, "5 kB (25 %)"},
      {20000, 20000, "20 kB (100 %)"},
      {30000, 20000, "30 kB (100 %)"},  // an answer longer than announced
  };
  for (const Case& c : cases) {
    // The fixed frame has two spaces on each side of the bar, and the file name is inserted
    // exactly as passed.
    EXPECT_EQ(mapDownloadProgressText("ride.gpx", c.received, c.total),
              "Downloading the map for ride.gpx: " + c.amount + "  |  Escape cancels the download")
        << c.received << " of " << c.total;
  }
}

TEST(MapDownloadTexts, EveryTextOfTheDownloadHasAGermanTranslation) {
  // Reads the compiled German catalogue from the source tree. TRELVANO_SOURCE_DIR comes from the
  // build, not from the environment.
  std::ifstream mo(std::string(TRELVANO_SOURCE_DIR) + "/data/locale/de/LC_MESSAGES/trelvano.mo",
                   std::ios::binary);
  ASSERT_TRUE(mo) << "the build compiles po/de.po";
  // The whole file is read as raw bytes, since a .mo file is binary.
  const std::string bytes((std::istreambuf_iterator<char>(mo)), std::istreambuf_iterator<char>());
  SxCatalogTable table;
  // Parsing fills table, which maps each English text to its translation. A file that cannot be
  // parsed ends the test here.
  ASSERT_TRUE(sxTrParseMo(bytes.data(), bytes.size(), table));
  // The texts must match the program's English strings character for character, including trailing
  // spaces, "\n\n" and the %1 placeholders. Changing one of those strings without changing the
  // German catalogue and this list makes the test fail.
  for (const char* text : {
           "The track is too long for the automatic download: the map along it would cover more "
           "than 0.1 square degrees.",
           "The map server is busy (HTTP 429). Please try again in a minute.",
           "The map server timed out (HTTP 504) before the map was ready. Please try again later.",
           "The map server answered HTTP %1 instead of the map.",
           "The map server reported an error: \"%1\"",
           "The map server's answer is not an OpenStreetMap map.",
           "The map arrived cut off: the answer ended before the end of the map.",
           "The map is too large: the answer went beyond %1.",
           "The map server did not answer in time (time-out %1 s).",
           "The map server could not be reached. Please check the network connection.",
           "The map could not be written to disk: ",
           "The map download stopped on an error: ",
           "The map download could not start: ",
           "Downloading the map for %1: ",
           "Escape cancels the download",
           "Map download cancelled",
           "Could not create the OSM map.\n\n",
           "OSM map unavailable",
       }) {
    // An exact lookup by English text, so an entry that is missing or spelt differently is
    // reported with the text.
    const auto found = table.find(text);
    ASSERT_NE(found, table.end()) << text;
    EXPECT_FALSE(found->second.empty()) << text;
    // A translation that dropped %1 would show a text without its value, for example without the
    // HTTP code or the time-out.
    if (std::string(text).find("%1") != std::string::npos) {
      EXPECT_NE(found->second.find("%1"), std::string::npos) << "the German text keeps %1: " << text;
    }
  }
}

}  // namespace
