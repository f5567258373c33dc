// The statistics panel and `trelvano.bin --info --json` show the same
// figures: for every track file at hand (the shared recordings, the
// repository's own track files of every format, and synthetic tracks with
// the awkward cases) each panel row that --info also has reads exactly what
// the JSON value reads once written the panel's way. The panel's rows come
// from buildInfoRows (what the window's panel shows), the JSON from runInfo
// (what --info --json prints).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Gpx.h"
#include "InfoSummary.h"
#include "SharedTestData.h"
#include "SummaryInfoRows.h"
#include "Track.h"
#include "TrackStatistics.h"
#include "TrackSummary.h"

namespace fs = std::filesystem;

namespace {

// Synthetic tracks: the cases where two analyses used to part ways.
struct Synthetic {
  const char* name;
  const char* points;  // the <trkpt> elements of one segment
};

const Synthetic kSynthetic[] = {
    {"no_times",
     R"(<trkpt lat="48.0000" lon="11"><ele>500</ele></trkpt>
        <trkpt lat="48.0010" lon="11"><ele>510</ele></trkpt>
        <trkpt lat="48.0020" lon="11"><ele>505</ele></trkpt>)"},
    // A walk at 6.7 km/h whose first point lies as far before the first
    // timed one as the walk is long.
    {"first_point_without_time",
     R"(<trkpt lat="47.9950" lon="11"><ele>500</ele></trkpt>
        <trkpt lat="48.0000" lon="11"><ele>500</ele><time>2024-05-20T06:00:00Z</time></trkpt>
        <trkpt lat="48.0010" lon="11"><ele>501</ele><time>2024-05-20T06:01:00Z</time></trkpt>
        <trkpt lat="48.0020" lon="11"><ele>502</ele><time>2024-05-20T06:02:00Z</time></trkpt>
        <trkpt lat="48.0030" lon="11"><ele>503</ele><time>2024-05-20T06:03:00Z</time></trkpt>
        <trkpt lat="48.0040" lon="11"><ele>504</ele><time>2024-05-20T06:04:00Z</time></trkpt>
        <trkpt lat="48.0050" lon="11"><ele>505</ele><time>2024-05-20T06:05:00Z</time></trkpt>)"},
    {"first_point_without_height",
     R"(<trkpt lat="48.0000" lon="11"><time>2024-05-20T06:00:00Z</time></trkpt>
        <trkpt lat="48.0010" lon="11"><ele>-3.5</ele><time>2024-05-20T06:00:30Z</time></trkpt>
        <trkpt lat="48.0020" lon="11"><ele>20.5</ele><time>2024-05-20T06:01:00Z</time></trkpt>)"},
    {"one_point",
     R"(<trkpt lat="48.0000" lon="11"><ele>500</ele><time>2024-05-20T06:00:00Z</time></trkpt>)"},
    {"gap_of_hours",
     R"(<trkpt lat="48.0000" lon="11"><ele>500</ele><time>2024-05-20T06:00:00Z</time></trkpt>
        <trkpt lat="48.0010" lon="11"><ele>500</ele><time>2024-05-20T06:00:20Z</time></trkpt>
        <trkpt lat="48.0020" lon="11"><ele>500</ele><time>2024-05-20T06:00:40Z</time></trkpt>
        <trkpt lat="48.0030" lon="11"><ele>500</ele><time>2024-05-20T09:30:40Z</time></trkpt>
        <trkpt lat="48.0040" lon="11"><ele>500</ele><time>2024-05-20T09:31:00Z</time></trkpt>
        <trkpt lat="48.0050" lon="11"><ele>500</ele><time>2024-05-20T09:31:20Z</time></trkpt>)"},
    {"time_running_backwards",
     R"(<trkpt lat="48.0000" lon="11"><time>2024-05-20T06:10:00Z</time></trkpt>
        <trkpt lat="48.0010" lon="11"><time>2024-05-20T06:11:00Z</time></trkpt>
        <trkpt lat="48.0020" lon="11"><time>2024-05-20T06:05:00Z</time></trkpt>
        <trkpt lat="48.0030" lon="11"><time>2024-05-20T06:06:00Z</time></trkpt>
        <trkpt lat="48.0040" lon="11"><time>2024-05-20T06:04:00Z</time></trkpt>)"},
    {"several_points_a_second",
     R"(<trkpt lat="48.00000" lon="11"><time>2024-05-20T06:00:00.0Z</time></trkpt>
        <trkpt lat="48.00005" lon="11"><time>2024-05-20T06:00:00.5Z</time></trkpt>
        <trkpt lat="48.00010" lon="11"><time>2024-05-20T06:00:01.0Z</time></trkpt>
        <trkpt lat="48.00015" lon="11"><time>2024-05-20T06:00:01.5Z</time></trkpt>
        <trkpt lat="48.00020" lon="11"><time>2024-05-20T06:00:02.0Z</time></trkpt>
        <trkpt lat="48.00025" lon="11"><time>2024-05-20T06:00:02.5Z</time></trkpt>
        <trkpt lat="48.00030" lon="11"><time>2024-05-20T06:00:03.0Z</time></trkpt>)"},
};

enum class Source { Shared, Repository, Synthetic };

struct TrackFile {
  Source source;
  std::string name;  // the file under its folder, or the synthetic case
  std::string path;  // empty for the placeholder of absent shared data
};

void PrintTo(const TrackFile& file, std::ostream* out) { *out << (file.path.empty() ? file.name : file.path); }

// The repository's own track files, of every format: the test data and the
// track readers' fuzz seeds (the maps under tests/data/osm are no tracks).
std::vector<TrackFile> repositoryFiles() {
  std::vector<TrackFile> files;
  const fs::path root = TRELVANO_SOURCE_DIR "/tests";
  std::vector<fs::path> folders = {root / "fuzz" / "fit" / "seeds", root / "fuzz" / "nmea" / "seeds"};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root / "data", error)) {
    if (entry.is_directory() && entry.path().filename() != "osm") folders.push_back(entry.path());
  }
  for (const fs::path& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
      if (!entry.is_regular_file()) continue;
      files.push_back({Source::Repository, fs::relative(entry.path(), root).string(),
                       entry.path().string()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const TrackFile& a, const TrackFile& b) { return a.name < b.name; });
  return files;
}

std::vector<TrackFile> allTrackFiles() {
  std::vector<TrackFile> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(sharedTestDataDir("gpx"), error)) {
    if (entry.is_regular_file()) {
      files.push_back({Source::Shared, entry.path().filename().string(), entry.path().string()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const TrackFile& a, const TrackFile& b) { return a.name < b.name; });
  // Without the shared data one case says so and skips.
  if (files.empty()) files.push_back({Source::Shared, "absent", ""});
  for (TrackFile& file : repositoryFiles()) files.push_back(std::move(file));
  for (const Synthetic& synthetic : kSynthetic) files.push_back({Source::Synthetic, synthetic.name, ""});
  return files;
}

std::string testName(const ::testing::TestParamInfo<TrackFile>& info) {
  static const char* const kPrefix[] = {"shared_", "repository_", "synthetic_"};
  std::string name = kPrefix[static_cast<int>(info.param.source)] + info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The panel's rows of one section: id -> value.
std::map<int, std::string> sectionRows(const std::vector<InfoRow>& rows, int section) {
  std::map<int, std::string> values;
  for (const InfoRow& row : rows) {
    if (row.section == section) values[row.id] = row.value;
  }
  return values;
}

// A JSON value written the panel's way: the row of `layout` with the value
// taken from the JSON instead of from the summary.
std::string asThePanelWritesIt(SummaryRow row, const nlohmann::json& value) {
  if (value.is_null()) {
    row.value.reset();
    return rowValueText(row);
  }
  if (value.is_string()) return formatClockTime(value.get<std::string>());
  row.value = value.get<double>();
  return rowValueText(row);
}

class SummaryAgreement : public ::testing::TestWithParam<TrackFile> {
 protected:
  void TearDown() override {
    if (!mTemporary.empty()) fs::remove(mTemporary);
  }
  // The file to read: a synthetic case is written out first.
  std::string pathOf(const TrackFile& file) {
    if (file.source != Source::Synthetic) return file.path;
    for (const Synthetic& synthetic : kSynthetic) {
      if (file.name != synthetic.name) continue;
      mTemporary = fs::path(::testing::TempDir()) /
                   ("trelvano-agreement-" + std::to_string(getpid()) + "-" + file.name + ".gpx");
      std::ofstream(mTemporary) << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">"
                                << "<trk><name>" << synthetic.name << "</name><trkseg>"
                                << synthetic.points << "</trkseg></trk></gpx>\n";
    }
    return mTemporary.string();
  }

 private:
  fs::path mTemporary;
};

TEST_P(SummaryAgreement, PanelRowsReadAsTheInfoJson) {
  const TrackFile& file = GetParam();
  if (file.source == Source::Shared && (file.path.empty() || !fs::exists(file.path))) {
    GTEST_SKIP() << "no shared test data in " << sharedTestDataDir("gpx")
                 << " (TRELVANO_TESTDATA names another root)";
  }
  const std::string path = pathOf(file);

  std::ostringstream out, err;
  const int status = runInfo({path}, true, out, err);
  nlohmann::json document;
  ASSERT_NO_THROW(document = nlohmann::json::parse(out.str())) << out.str();
  const nlohmann::json& info = document.at("files").at(0);

  std::string error;
  std::unique_ptr<Gpx> gpx = readTrackFile(path, error);
  if (!gpx) {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(info.at("error"), error) << "both tell the same failure";
    return;
  }
  ASSERT_EQ(status, 0) << err.str();
  ASSERT_TRUE(info.at("error").is_null());
  const nlohmann::json& tracks = info.at("tracks");
  ASSERT_EQ(static_cast<long>(tracks.size()), gpx->getTrackCount());

  // Which panel row shows which JSON field: the layouts themselves.
  const std::vector<SummaryRow> trackLayout = summaryRows(TrackSummary{}, SummaryLayout::Track);
  const std::vector<SummaryRow> sectionLayout = summaryRows(TrackSummary{}, SummaryLayout::Section);
  for (long t = 0; t < gpx->getTrackCount(); ++t) {
    const Track* track = gpx->getTrack(t);
    const nlohmann::json& json = tracks.at(static_cast<size_t>(t));
    const long n = track->getWayPointCount();
    EXPECT_EQ(json.at("points"), n);
    if (n == 0) continue;  // the panel shows no analyses
    // The markers on the first and last point: the A-B rows analyse the
    // whole track too.
    const int last = static_cast<int>(n - 1);
    const std::vector<InfoRow> rows = buildInfoRows(*gpx, track, 0, last);
    const std::pair<const std::vector<SummaryRow>*, int> sections[] = {{&trackLayout, 2},
                                                                      {&sectionLayout, 3}};
    for (const auto& [layout, section] : sections) {
      const std::map<int, std::string> panel = sectionRows(rows, section);
      for (const SummaryRow& row : *layout) {
        if (!row.field) continue;  // the panel's own rows (min. speed, direct)
        SCOPED_TRACE(std::string("track ") + std::to_string(t + 1) + ", section " +
                     std::to_string(section) + ", " + row.label + " / " + row.field);
        ASSERT_TRUE(json.contains(row.field));
        const nlohmann::json& value = json.at(row.field);
        const auto shown = panel.find(row.id);
        if (shown == panel.end()) {
          EXPECT_TRUE(row.onlyWhenKnown && value.is_null())
              << "the panel leaves out only a sensor's row, when --info has no value: "
              << value.dump();
          continue;
        }
        EXPECT_EQ(shown->second, asThePanelWritesIt(row, value)) << "JSON " << value.dump();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TrackFiles, SummaryAgreement, ::testing::ValuesIn(allTrackFiles()),
                         testName);

}  // namespace
