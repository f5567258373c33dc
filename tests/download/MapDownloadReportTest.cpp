// How a failed download is reported: the status line, and the message box
// or, where none can be shown, a line on standard error. Nothing here may
// wait for a user.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "MapDownload.h"

namespace {

using download_test::ScopedEnv;
using download_test::StderrCapture;

const std::string kShowFailed = "Could not show OSM error message: ";

struct Report {
  std::vector<std::string> statuses;
  std::string errors;
  double seconds = 0;
};

Report report(const std::string& reason) {
  Report result;
  MapDownload downloader(
      [&result](const std::string& text) { result.statuses.push_back(text); },
      MapDownloadSettings{});
  StderrCapture capture;
  const auto started = std::chrono::steady_clock::now();
  downloader.reportMapDownloadError(reason);
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.errors = capture.text();
  return result;
}

TEST(ReportMapDownloadError, ShowsTheReasonOnTheStatusLine) {
  ScopedEnv video("SDL_VIDEODRIVER", std::string("dummy"));
  const Report shown = report("Download failed: HTTP 429");
  EXPECT_EQ(shown.statuses,
            std::vector<std::string>{"Could not create the OSM map.\n\nDownload failed: HTTP 429"});
}

TEST(ReportMapDownloadError, AHeadlessVideoDriverGetsTheErrorLineInsteadOfABox) {
  for (const char* driver : {"dummy", "offscreen", "DUMMY"}) {
    ScopedEnv video("SDL_VIDEODRIVER", std::string(driver));
    // Even where a display is reachable, the headless program shows no box.
    ScopedEnv display("DISPLAY", std::string(":0"));
    const Report shown = report("reason");
    EXPECT_EQ(shown.errors.rfind(kShowFailed, 0), 0u) << driver << ": " << shown.errors;
    EXPECT_NE(shown.errors.find(driver, kShowFailed.size()), std::string::npos)
        << "the error names the driver: " << shown.errors;
    EXPECT_EQ(shown.errors.back(), '\n');
    EXPECT_EQ(shown.errors.find('\n'), shown.errors.size() - 1) << "one line: " << shown.errors;
  }
}

TEST(ReportMapDownloadError, WithoutADisplayTheBoxFailsQuicklyAndIsReported) {
  // SDL itself is asked here and has to give up: no display of any kind.
  ScopedEnv video("SDL_VIDEODRIVER", std::nullopt);
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  const Report shown = report("reason");
  EXPECT_EQ(shown.statuses, std::vector<std::string>{"Could not create the OSM map.\n\nreason"});
  EXPECT_EQ(shown.errors.rfind(kShowFailed, 0), 0u) << shown.errors;
  EXPECT_GT(shown.errors.size(), kShowFailed.size() + 1) << "SDL says why: " << shown.errors;
  EXPECT_LT(shown.seconds, 20.0) << "the failing box must not block";
}

TEST(ReportMapDownloadError, WorksWithoutAStatusLine) {
  ScopedEnv video("SDL_VIDEODRIVER", std::string("dummy"));
  MapDownload downloader(nullptr, MapDownloadSettings{});
  StderrCapture capture;
  downloader.reportMapDownloadError("reason");
  EXPECT_EQ(capture.text().rfind(kShowFailed, 0), 0u);
}

}  // namespace
