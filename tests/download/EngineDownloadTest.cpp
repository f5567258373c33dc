// The engine's map download: the current track's area is fetched from the
// stand-in service and the stored file loads as the map.
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "EngineFixture.h"

using apptest::EngineTest;
using apptest::makeTrack;
using namespace download_test;

class EngineDownload : public EngineTest {};

TEST_F(EngineDownload, FetchesTheCurrentTracksMapAndLoadsIt) {
  ScratchDir dir;
  OverpassTestServer server("map");
  ScopedEnv url("TRELVANO_OVERPASS_URL", server.url());
  show({makeTrack({{47.30, 11.40, 600, 0}, {47.31, 11.41, 610, 60}})});
  engine.mPath = (dir.path() / "walk.gpx").string();
  const std::filesystem::path destination = dir.path() / "walk.osm";
  StderrCapture quiet;
  ASSERT_TRUE(engine.downloadMap(destination));
  EXPECT_TRUE(std::filesystem::exists(destination));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "walk.osm.part"));
  engine.loadMap(destination.string());
  EXPECT_FALSE(engine.mMapWays.empty());
  EXPECT_EQ(engine.mMapPath, destination.string());
}

TEST_F(EngineDownload, ReportsOnTheStatusLine) {
  ScratchDir dir;
  StderrCapture quiet;
  EXPECT_FALSE(engine.downloadMap(dir.path() / "none.osm")) << "no track";
  EXPECT_EQ(engine.statusText(),
            "Could not create the OSM map.\n\nThe selected track contains no waypoints.");

  OverpassTestServer server("status-429");
  ScopedEnv url("TRELVANO_OVERPASS_URL", server.url());
  show({makeTrack({{47.30, 11.40, 600, 0}})});
  EXPECT_FALSE(engine.downloadMap(dir.path() / "walk.osm"));
  EXPECT_EQ(engine.statusText(), "Could not create the OSM map.\n\nDownload failed: HTTP 429");
  EXPECT_TRUE(listDirectory(dir.path()).empty()) << "nothing is left behind";

  engine.mTestmode = true;
  engine.setStatus("unchanged");
  EXPECT_FALSE(engine.downloadMap(dir.path() / "walk.osm"));
  EXPECT_EQ(engine.statusText(), "unchanged") << "test mode asks nothing and says nothing";
}
