// Inputs the FIT and NMEA fuzz targets once found troublesome (kept in
// tests/fuzz/fit/regressions and tests/fuzz/nmea/regressions forever), and
// the fuzz seeds: each is read through the dispatch without a crash, and a
// read that yields nothing says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TrackFileReader.h"

namespace fs = std::filesystem;

namespace {

TEST(TrackFormatsFuzzRegression, EveryKeptInputReadsWithoutHarm) {
  int inputs = 0;
  for (const char* folder : {"fit/regressions", "fit/seeds", "nmea/regressions", "nmea/seeds"}) {
    const fs::path dir = fs::path(TRELVANO_SOURCE_DIR) / "tests/fuzz" / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      const TrackReadResult result = readTrackBuffer(bytes.str());
      EXPECT_TRUE(result.ok() || !result.message.empty()) << entry.path();
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 3) << "the seeds are missing";
}

}  // namespace
