// Loading tracks and maps into the main window: files of every kind, the
// map beside the track, the embedded sample and the default map search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../download/DownloadTestSupport.h"
#include "EmbeddedSample.h"
#include "GuiComboBox.h"
#include "GuiLabel.h"
#include "GuiTreeListCtrl.h"
#include "MainWindowFixture.h"

namespace fs = std::filesystem;
using apptest::MainWindowTest;
using download_test::ScopedEnv;
using download_test::ScratchDir;
using download_test::StderrCapture;

namespace {

// Binary mode writes the text byte for byte with no newline translation. The temporary stream is
// closed at the end of the statement, so the file is complete before the next step reads it, and
// an empty text leaves a zero-byte file.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Copies a file from the source tree into the test's folder. overwrite_existing lets a test copy
// onto a name that already exists instead of getting a filesystem_error.
void copySource(const char* relative, const fs::path& to) {
  fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / relative, to,
                fs::copy_options::overwrite_existing);
}

class EngineLoading : public MainWindowTest {
 protected:
  // Each test gets its own fresh folder. Members are built in declaration order, so the folder
  // exists before the environment variable below is set.
  ScratchDir dir;
  // Any download the flow asks for fails at once on loopback.
  ScopedEnv url{"TRELVANO_OVERPASS_URL",
                "http://127.0.0.1:" + std::to_string(download_test::unusedLoopbackPort()) + "/"};

  // A loaded track with its map beside it, as the baseline a failed load
  // must leave alone.
  void loadBaseline() {
    // Track and map share the stem "walk", so loading the track finds walk.osm beside it;
    // TrackWithItsMapBeside checks that mMapPath names it.
    copySource("data/test-track.gpx", dir / "walk.gpx");
    copySource("data/test-map.osm", dir / "walk.osm");
    engine.loadFile((dir / "walk.gpx").string());
    // An ASSERT inside a helper returns only from the helper. The calling test goes on and fails
    // its own later checks.
    ASSERT_NE(engine.mGpx, nullptr);
    ASSERT_FALSE(engine.mMapWays.empty());
    // Track 1, point 5 and zoom 1.25 differ from what a fresh load gives, so
    // BadFilesKeepWhatIsShown can tell whether a failed load reset them.
    engine.selectTrack(1);
    engine.setCursor(5);
    engine.zoomBy(1.25);
  }
};

}  // namespace

TEST_F(EngineLoading, TrackWithItsMapBeside) {
  loadBaseline();
  EXPECT_EQ(engine.mPath, (dir / "walk.gpx").string());
  EXPECT_EQ(engine.mMapPath, (dir / "walk.osm").string());
  // Two tracks, a route and the way points.
  EXPECT_EQ(engine.mGpx->getTrackCount(), 4);
  // The track choice has one entry per track of the document: four here.
  EXPECT_EQ(engine.mTrackChoice->count(), 4);
  EXPECT_EQ(engine.mTrackChoice->items[0].label, "Station to chapel");
  // The map label names the map file that was found beside the track.
  EXPECT_NE(engine.mMapInfo->text.find("walk.osm"), std::string::npos);
  // The statistics panel shows the selected track.
  EXPECT_FALSE(engine.mInfoTree->items.empty());
}

TEST_F(EngineLoading, BadFilesKeepWhatIsShown) {
  loadBaseline();
  // The raw pointer is kept so the check below proves the very same Gpx object survives, not an
  // equal copy loaded again.
  const Gpx* document = engine.mGpx.get();
  const size_t mapWays = engine.mMapWays.size();
  const size_t revision = engine.mMapRevision;

  // Each file fails in its own way: plain prose, zero bytes, well-formed GPX with no track, binary
  // bytes, and a directory that only has a .gpx name.
  writeFile(dir / "notes.gpx", "This is a shopping list, not a track.\n");
  writeFile(dir / "empty.gpx", "");
  writeFile(dir / "nothing.gpx",
            "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\">"
            "<metadata><name>Plans</name></metadata></gpx>");
  // The explicit length of 16 keeps the embedded NUL bytes; without it the string would end at the
  // first one.
  writeFile(dir / "binary.gpx", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  fs::create_directory(dir / "folder.gpx");
  struct Case {
    std::string file;
    std::string status;
  };
  const std::string unknown =
      ": Unknown file format; supported formats: GPX, TCX, FIT, KML, IGC, GeoJSON, NMEA 0183";
  // Read failures name only the file. "No tracks found" and "File not found" give the full path.
  // The directory is reported exactly like the missing file.
  const Case cases[] = {
      {"notes.gpx", "Could not open notes.gpx" + unknown},
      {"empty.gpx", "Could not open empty.gpx: The file is empty"},
      {"nothing.gpx", "No tracks found in " + (dir / "nothing.gpx").string()},
      {"binary.gpx", "Could not open binary.gpx" + unknown},
      {"folder.gpx", "File not found: " + (dir / "folder.gpx").string()},
      {"missing.gpx", "File not found: " + (dir / "missing.gpx").string()},
  };
  // Held for the whole loop, so the messages the failed loads write to stderr are caught instead
  // of printed.
  StderrCapture quiet;
  for (const Case& c : cases) {
    // Adds the file name to any failure in this iteration. The cases run one after another on the
    // same engine, so each one also starts from what the one before left.
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    engine.loadFile(path);
    EXPECT_EQ(engine.statusText(), c.status);
    // Every field set by loadBaseline is checked after each case: document, selection, cursor,
    // zoom, map and path.
    EXPECT_EQ(engine.mGpx.get(), document) << "the previous document stays";
    EXPECT_EQ(engine.mSelectedTrack, 1);
    EXPECT_EQ(engine.mCursor, 5);
    EXPECT_DOUBLE_EQ(engine.mZoom, 1.25);
    EXPECT_EQ(engine.mMapWays.size(), mapWays) << "and so does its map";
    EXPECT_EQ(engine.mMapRevision, revision);
    EXPECT_EQ(engine.mPath, (dir / "walk.gpx").string());
  }
}

TEST_F(EngineLoading, UnreadableFile) {
  // Permissions do not stop root, so the locked file would load and the expected error would never
  // appear.
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  loadBaseline();
  copySource("data/test-track.gpx", dir / "locked.gpx");
  // perms::none removes every read, write and execute right from the copy.
  fs::permissions(dir / "locked.gpx", fs::perms::none);
  const std::string path = (dir / "locked.gpx").string();
  StderrCapture quiet;
  engine.loadFile(path);
  // rfind(prefix, 0) == 0 is a starts-with check. The text after the prefix is the system's
  // reason, so only the prefix is compared.
  EXPECT_EQ(engine.statusText().rfind("Could not open locked.gpx: Cannot open the file: ", 0), 0u)
      << engine.statusText();
  EXPECT_EQ(engine.mPath, (dir / "walk.gpx").string());
}

TEST_F(EngineLoading, NamesTracksAndEmptyTracks) {
  // The first track has a name and one point. The second has no name and an empty segment.
  writeFile(dir / "two.gpx",
            "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\">"
            "<trk><name>First</name><trkseg><trkpt lat=\"47\" lon=\"11\"><ele>1</ele></trkpt>"
            "</trkseg></trk><trk><trkseg/></trk></gpx>");
  StderrCapture quiet;
  engine.loadFile((dir / "two.gpx").string());
  ASSERT_EQ(engine.mTrackChoice->count(), 2);
  // An unnamed track is labelled by its 1-based position: the second track becomes "Track 2".
  EXPECT_EQ(engine.mTrackChoice->items[1].label, "Track 2");
  // No two.osm exists beside the file, and the download address set by the fixture has no
  // listener.
  EXPECT_EQ(engine.mMapInfo->text, "No OSM map loaded") << "no map beside, none downloaded";
  EXPECT_TRUE(engine.mMapWays.empty());
  // Selecting the empty track reports it in the status line, and the cursor becomes -1, that is,
  // no point.
  engine.selectTrack(1);
  EXPECT_EQ(engine.statusText(), "Selected track contains no waypoints");
  EXPECT_EQ(engine.mCursor, -1);
  engine.onFrame(window);  // an empty track draws without trouble
}

TEST_F(EngineLoading, NamesWithSpacesAndUmlauts) {
  const fs::path track = dir / "Wanderung über den Höhenweg.gpx";
  copySource("data/test-track.gpx", track);
  copySource("data/test-map.osm", dir / "Wanderung über den Höhenweg.osm");
  engine.loadFile(track.string());
  EXPECT_EQ(engine.mPath, track.string());
  EXPECT_EQ(engine.mMapPath, (dir / "Wanderung über den Höhenweg.osm").string());
  // The status line starts with the map's file name, so the spaces and umlauts survive path
  // handling.
  EXPECT_EQ(engine.statusText().rfind("Wanderung über den Höhenweg.osm", 0), 0u)
      << engine.statusText();
}

TEST_F(EngineLoading, EmbeddedSample) {
  // The array ends in a NUL and has no earlier NUL, so strlen gives size minus one and the sample
  // can be read as a C string.
  ASSERT_GT(embeddedSampleSize(), 1000u);
  EXPECT_EQ(sample_gpx[embeddedSampleSize() - 1], '\0');
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(sample_gpx)), embeddedSampleSize() - 1);
  engine.loadInitialSample();
  ASSERT_NE(engine.mGpx, nullptr);
  ASSERT_EQ(engine.mGpx->getTrackCount(), 1);
  const Track* track = engine.mGpx->getTrack(0);
  EXPECT_EQ(track->getTrackName(), "ACTIVE LOG");
  EXPECT_EQ(track->getTrackNumber(), 9);
  EXPECT_EQ(track->getWayPointCount(), 730);
  EXPECT_EQ(engine.mGpx->getVersion(), "1.0");
  EXPECT_EQ(engine.statusText(), "sample.gpx  |  ACTIVE LOG  |  730 points");
  EXPECT_EQ(engine.mPath, "sample.gpx");
  // Index 729 is the last of the 730 points. 75 minutes with a tolerance of 5 accepts a duration
  // of 4200 to 4800 seconds.
  const long seconds = track->getWayPoint(729)->getSecond() - track->getWayPoint(0)->getSecond();
  EXPECT_NEAR(seconds / 60.0, 75, 5) << "about 75 minutes";
}

TEST_F(EngineLoading, DefaultMapSearch) {
  const auto candidates = TrelvanoEngine::defaultMapCandidates();
  // SDL_GetBasePath returns an allocated string. It is copied into a path before SDL_free releases
  // it.
  char* base = SDL_GetBasePath();
  ASSERT_NE(base, nullptr);
  const fs::path executableDir = base;
  SDL_free(base);
  // Two paths beside the executable come first, then paths relative to the working directory, and
  // last a path two folders above the executable.
  ASSERT_EQ(candidates.size(), 8u);
  EXPECT_EQ(candidates[0], (executableDir / "data" / "data.osm").string());
  EXPECT_EQ(candidates[1], (executableDir / "data.osm").string());
  EXPECT_EQ(candidates[2], "data.osm");
  EXPECT_EQ(candidates[3], "data/data.osm");
  EXPECT_EQ(candidates[4], "../../data.osm");
  EXPECT_EQ(candidates[5], "map.osm");
  EXPECT_EQ(candidates[6], "../../map.osm");
  EXPECT_EQ(candidates[7], (executableDir / ".." / ".." / "data.osm").string());

  // Nothing found: nothing loaded, nothing said.
  fs::current_path(dir.path());
  // The status is preset so the test can see that a search finding nothing writes no message.
  engine.setStatus("quiet");
  engine.loadDefaultMap();
  EXPECT_TRUE(engine.mMapWays.empty());
  EXPECT_EQ(engine.statusText(), "quiet");
  // "map.osm" in the working directory is found...
  copySource("data/test-map.osm", dir / "map.osm");
  engine.loadDefaultMap();
  // map.osm is candidate 5. mMapPath keeps the candidate as listed, here the relative name.
  EXPECT_EQ(engine.mMapPath, "map.osm");
  // ...but "data.osm" beside the executable comes first.
  const fs::path besideExecutable = executableDir / "data.osm";
  // Stops the test before it would overwrite, and then delete, a real data.osm in the executable's
  // folder.
  ASSERT_FALSE(fs::exists(besideExecutable));
  copySource("data/test-map.osm", besideExecutable);
  // data.osm in the working directory is candidate 2, ranked below candidate 1, so the result
  // shows that the file beside the executable wins.
  copySource("data/test-map.osm", dir / "data.osm");
  engine.loadDefaultMap();
  // The file is removed before the check, so a failing check does not leave it behind.
  fs::remove(besideExecutable);
  EXPECT_EQ(engine.mMapPath, besideExecutable.string());
}

// A damaged file shows what could be read, and the status line says that
// it was damaged (after the map's message, which would hide it otherwise).
TEST_F(EngineLoading, DamagedFileIsShownAndReported) {
  // A map beside cut.gpx makes the map load first, so the damage message has to come after the
  // map's message.
  copySource("data/test-map.osm", dir / "cut.osm");
  std::string text = "<gpx><trk><name>Cut</name><trkseg>";
  // Five valid points at latitudes 47.00 to 47.04.
  for (int i = 0; i < 5; ++i) {
    text += "<trkpt lat=\"47.0" + std::to_string(i) + "\" lon=\"11.0\"><ele>500</ele></trkpt>";
  }
  // The nan point is counted as "1 points without a valid position", and the cut-off point is
  // dropped. That leaves exactly the five valid points.
  text += "<trkpt lat=\"nan\" lon=\"11\"/><trkpt lat=\"47.1";  // cut off inside a point
  writeFile(dir / "cut.gpx", text);
  engine.loadFile((dir / "cut.gpx").string());
  ASSERT_NE(engine.mGpx, nullptr);
  ASSERT_EQ(engine.mGpx->getTrackCount(), 1);
  EXPECT_EQ(engine.mGpx->getTrack(0)->getWayPointCount(), 5);
  EXPECT_FALSE(engine.mMapWays.empty());
  EXPECT_EQ(engine.statusText(),
            "cut.gpx: the file is damaged; what could be read is shown; "
            "1 points without a valid position left out");

  std::string deep = "<gpx>";
  // 5000 unclosed nested elements exceed the 1,000-level limit. Nothing can be shown, so the
  // previous document "Cut" stays loaded.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  writeFile(dir / "deep.gpx", deep);
  engine.loadFile((dir / "deep.gpx").string());
  EXPECT_EQ(engine.mGpx->getTrack(0)->getTrackName(), "Cut") << "nothing to show: the track stays";
  EXPECT_EQ(engine.statusText(),
            "Could not open deep.gpx: elements nested more than 1,000 deep cannot be repaired");
}
