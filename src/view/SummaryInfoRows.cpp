/*
 * Turns a TrackSummary into labelled rows for the statistics panel and the --info output. kFigures
 * gives every SummaryFigure its label, JSON field, format, precisions, unit, divisor and getter,
 * indexed by the enum's value; three layouts choose which figures appear and with which row ids.
 * summaryRow reads and rounds one figure, summaryRows follows a layout, and rowValueText and
 * rowJsonValue write a row for the panel or for JSON. buildInfoRows puts the track's name, number,
 * creator and version rows before the whole-track and A-B analyses.
 */
#include "SummaryInfoRows.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>

#include "AppText.h"
#include "Gpx.h"
#include "Track.h"
#include "TrackStatistics.h"
#include "TrackSummary.h"

namespace {

using Get = std::optional<double> (*)(const TrackSummary&);

// A figure of the summary and how it is shown.
struct Figure {
  SummaryFigure figure;  // its place in kFigures
  const char* label;
  // nullptr for Direct, MinSpeed and MaxCadence, none of which kInfoLayout lists.
  const char* field;
  // Chooses the path rowValueText takes: Count, Time and Duration round to whole seconds or units,
  // Decimal divides and formats.
  RowFormat format;
  int precision;
  const char* unit;
  // Applied only to the displayed text, not to JSON: 1000 turns metres into kilometres.
  double divisor;
  // Decimals the value keeps after roundTo and in its JSON text; the displayed precision can be
  // smaller.
  int rawPrecision;
  // buildInfoRows drops such a row when its value is empty instead of showing it as "-".
  bool onlyWhenKnown;
  // Lambdas without captures convert to this plain function pointer, which keeps kFigures
  // constexpr.
  Get get;
};

// Times are longs in the summary; as doubles they pass through the same rounding as the other
// figures, and rowValueText rounds them back to whole seconds.
constexpr std::optional<double> timeValue(const std::optional<long>& second) {
  return second ? std::optional<double>(static_cast<double>(*second)) : std::nullopt;
}

using F = SummaryFigure;
using R = RowFormat;
// Metres to 0.1 m, seconds to 1 s, speeds to 0.01 km/h, sensor values to a
// tenth; the sensors' rows only when the track or section has such values.
constexpr Figure kFigures[] = {
    {F::Points, "Waypoints", "points", R::Count, 0, "", 1, 0, false,
     [](const TrackSummary& s) -> std::optional<double> { return static_cast<double>(s.points); }},
    {F::Start, "Start time", "start", R::Time, 0, "", 1, 0, false,
     [](const TrackSummary& s) { return timeValue(s.start); }},
    {F::End, "Stop time", "end", R::Time, 0, "", 1, 0, false,
     [](const TrackSummary& s) { return timeValue(s.end); }},
    {F::Duration, "Duration", "duration_s", R::Duration, 0, "", 1, 0, false,
     [](const TrackSummary& s) { return s.durationSeconds; }},
    {F::MovingTime, "Moving time", "moving_s", R::Duration, 0, "", 1, 0, false,
     [](const TrackSummary& s) { return s.movingSeconds; }},
    {F::Distance, "Distance", "distance_m", R::Decimal, 2, " km", 1000, 1, false,
     [](const TrackSummary& s) -> std::optional<double> { return s.distanceMetres; }},
    {F::Direct, "Direct", nullptr, R::Decimal, 2, " km", 1000, 1, false,
     [](const TrackSummary& s) -> std::optional<double> { return s.directMetres; }},
    {F::Ascent, "Ascent", "ascent_m", R::Decimal, 0, " m", 1, 1, false,
     [](const TrackSummary& s) { return s.ascentMetres; }},
    {F::Descent, "Descent", "descent_m", R::Decimal, 0, " m", 1, 1, false,
     [](const TrackSummary& s) { return s.descentMetres; }},
    {F::MinHeight, "Min. height", "min_ele_m", R::Decimal, 0, " m", 1, 1, false,
     [](const TrackSummary& s) { return s.minElevation; }},
    {F::MaxHeight, "Max. height", "max_ele_m", R::Decimal, 0, " m", 1, 1, false,
     [](const TrackSummary& s) { return s.maxElevation; }},
    {F::Average, "Average", "avg_speed_kmh", R::Decimal, 1, " km/h", 1, 2, false,
     [](const TrackSummary& s) { return s.averageSpeed; }},
    {F::MovingAverage, "Moving average", "moving_speed_kmh", R::Decimal, 1, " km/h", 1, 2, false,
     [](const TrackSummary& s) { return s.movingSpeed; }},
    {F::MinSpeed, "Min. speed", nullptr, R::Decimal, 1, " km/h", 1, 2, false,
     [](const TrackSummary& s) { return s.minSpeed; }},
    {F::MaxSpeed, "Max. speed", "max_speed_kmh", R::Decimal, 1, " km/h", 1, 2, false,
     [](const TrackSummary& s) { return s.maxSpeed; }},
    {F::AverageHeartRate, "Avg. heart rate", "avg_hr", R::Decimal, 0, " bpm", 1, 1, true,
     [](const TrackSummary& s) { return s.averageHeartRate; }},
    {F::MaxHeartRate, "Max. heart rate", "max_hr", R::Decimal, 0, " bpm", 1, 1, true,
     [](const TrackSummary& s) { return s.maxHeartRate; }},
    {F::AverageCadence, "Avg. cadence", "avg_cadence", R::Decimal, 0, " rpm", 1, 1, true,
     [](const TrackSummary& s) { return s.averageCadence; }},
    {F::MaxCadence, "Max. cadence", nullptr, R::Decimal, 0, " rpm", 1, 1, true,
     [](const TrackSummary& s) { return s.maxCadence; }},
    {F::AveragePower, "Avg. power", "avg_power", R::Decimal, 0, " W", 1, 1, true,
     [](const TrackSummary& s) { return s.averagePower; }},
    {F::MaxPower, "Max. power", "max_power", R::Decimal, 0, " W", 1, 1, true,
     [](const TrackSummary& s) { return s.maxPower; }},
    {F::AverageTemperature, "Avg. temperature", "avg_temp_c", R::Decimal, 1, " \u00b0C", 1, 1, true,
     [](const TrackSummary& s) { return s.averageTemperature; }},
};
// summaryRow indexes kFigures by the enum's value, so entry i must hold figure i and the table
// exactly Count entries; a new SummaryFigure without its entry in the same place stops the build.
constexpr bool eachFigureInItsPlace() {
  for (size_t i = 0; i < std::size(kFigures); ++i) {
    if (kFigures[i].figure != static_cast<SummaryFigure>(i)) return false;
  }
  return std::size(kFigures) == static_cast<size_t>(SummaryFigure::Count);
}
static_assert(eachFigureInItsPlace(), "kFigures lists each SummaryFigure in its place");

// A figure with the row id one layout gives it; the same figure can carry different ids in
// different layouts.
struct Placed {
  SummaryFigure figure;
  int id;
};

// The panel's track analyses.
const Placed kTrackLayout[] = {
    {F::Start, 20},          {F::End, 21},          {F::MinHeight, 22},
    {F::MaxHeight, 23},      {F::Ascent, 40},       {F::Descent, 41},
    {F::MinSpeed, 24},       {F::MaxSpeed, 25},     {F::Duration, 26},
    {F::MovingTime, 42},     {F::Distance, 27},     {F::Average, 28},
    {F::MovingAverage, 43},  {F::Points, 29},       {F::AverageHeartRate, 44},
    {F::MaxHeartRate, 45},   {F::AverageCadence, 46}, {F::AveragePower, 47},
    {F::MaxPower, 48},       {F::AverageTemperature, 49},
};
// The panel's A-B analyses (after the two marker rows).
const Placed kSectionLayout[] = {
    {F::Duration, 32},       {F::MovingTime, 50},   {F::Distance, 33},
    {F::Average, 34},        {F::MovingAverage, 51}, {F::MaxSpeed, 52},
    {F::Points, 35},         {F::Direct, 36},       {F::Ascent, 53},
    {F::Descent, 54},        {F::AverageHeartRate, 55}, {F::MaxHeartRate, 56},
    {F::AverageCadence, 57}, {F::AveragePower, 58}, {F::MaxPower, 59},
    {F::AverageTemperature, 60},
};
// --info: the order of its JSON fields (and of its text), with the ids the
// panel gives the whole track's rows.
const Placed kInfoLayout[] = {
    {F::Points, 29},         {F::Start, 20},        {F::End, 21},
    {F::Duration, 26},       {F::MovingTime, 42},   {F::Distance, 27},
    {F::Ascent, 40},         {F::Descent, 41},      {F::MinHeight, 22},
    {F::MaxHeight, 23},      {F::Average, 28},      {F::MovingAverage, 43},
    {F::MaxSpeed, 25},       {F::AverageHeartRate, 44}, {F::MaxHeartRate, 45},
    {F::AverageCadence, 46}, {F::AveragePower, 47}, {F::MaxPower, 48},
    {F::AverageTemperature, 49},
};

// Rounded to `decimals` decimals: the same double as the JSON text of the
// value reads back as (an integer over a power of ten is correctly rounded,
// as the reading is). Adding 0 turns -0 into 0.
double roundTo(double value, int decimals) {
  // Example: 1234.567 with 1 decimal is scaled to 12345.67, rounded to 12346 and divided back to
  // 1234.6.
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale + 0.0;
}

std::string fixed(double value, int decimals) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a '.' and adds no digit grouping, whatever the
  // program's locale, as JSON requires.
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(decimals) << value;
  return out.str();
}

// Shown for a missing value and for a marker that is not set.
const std::string kUnknown = "-";

// Marks are 0-based point indices shown 1-based (mark 0 shows "1"); a negative mark means no
// marker is set.
std::string markText(int mark) { return mark >= 0 ? std::to_string(mark + 1) : kUnknown; }

}  // namespace

SummaryRow summaryRow(const TrackSummary& summary, SummaryFigure figure, int id) {
  // figure must lie below SummaryFigure::Count; the static_assert makes its value its index in
  // kFigures.
  const Figure& f = kFigures[static_cast<size_t>(figure)];
  std::optional<double> value = f.get(summary);
  // NaN or infinity becomes empty, so the row shows "-" and JSON gets null instead of a number
  // JSON cannot hold.
  if (value && !std::isfinite(*value)) value.reset();
  // Rounding here gives the panel text, which may round again to precision, and the JSON the same
  // starting value.
  if (value) value = roundTo(*value, f.rawPrecision);
  return {id,          f.label,         f.field,         f.format, f.precision, f.unit,
          f.divisor,   f.rawPrecision,  value,           f.onlyWhenKnown};
}

std::vector<SummaryRow> summaryRows(const TrackSummary& summary, SummaryLayout layout) {
  // Any layout other than Section and Info uses the whole-track layout.
  const Placed* begin = kTrackLayout;
  const Placed* end = std::end(kTrackLayout);
  if (layout == SummaryLayout::Section) {
    begin = kSectionLayout;
    end = std::end(kSectionLayout);
  } else if (layout == SummaryLayout::Info) {
    begin = kInfoLayout;
    end = std::end(kInfoLayout);
  }
  std::vector<SummaryRow> rows;
  rows.reserve(static_cast<size_t>(end - begin));
  for (const Placed* placed = begin; placed != end; ++placed) {
    rows.push_back(summaryRow(summary, placed->figure, placed->id));
  }
  return rows;
}

// Decimal rows divide by the divisor before formatDecimal: a distance of 12345.6 m with divisor
// 1000 and precision 2 is passed as 12.3456 with unit " km".
std::string rowValueText(const SummaryRow& row, TimeText times) {
  if (!row.value) return kUnknown;
  const double value = *row.value;
  switch (row.format) {
    case RowFormat::Count: return std::to_string(std::lround(value));
    case RowFormat::Time: {
      const std::string full = isoTime(std::lround(value));
      // TimeText::Full keeps the ISO text; any other choice hands that text to formatClockTime.
      return times == TimeText::Full ? full : formatClockTime(full);
    }
    case RowFormat::Duration: return formatDuration(std::lround(value));
    case RowFormat::Decimal: break;
  }
  return formatDecimal(value / row.divisor, row.precision, row.unit);
}

std::string rowJsonValue(const SummaryRow& row) {
  if (!row.value) return "null";
  // Times become quoted ISO texts; every other value is a bare number with rawPrecision decimals.
  if (row.format == RowFormat::Time) return "\"" + isoTime(std::lround(*row.value)) + "\"";
  return fixed(*row.value, row.rawPrecision);
}

// gmtime_r breaks the second down as UTC whatever the local time zone; a four-digit year fills 20
// of the buffer's 32 bytes.
std::string isoTime(long second) {
  const std::time_t time = second;
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::vector<InfoRow> buildInfoRows(const Gpx& gpx, const Track* track, int markA, int markB) {
  std::vector<InfoRow> rows;
  if (!track) return rows;
  const std::string& name = track->getTrackName();
  // Rows with 0 first are headings with ids 1, 2 and 3; rows under heading k carry k as their
  // first field.
  rows.push_back({0, 1, "Track info", ""});
  rows.push_back({1, 10, "Name", name.empty() ? _("Unnamed") : name});
  rows.push_back({1, 11, "Number", std::to_string(track->getTrackNumber())});
  rows.push_back({1, 12, "Creator", gpx.getCreator()});
  rows.push_back({1, 13, "GPX version", gpx.getVersion()});

  auto add = [&rows](int section, const TrackSummary& summary, SummaryLayout layout) {
    for (const SummaryRow& row : summaryRows(summary, layout)) {
      // Sensor rows vanish when the track or section has no such values; other empty figures still
      // show "-".
      if (row.onlyWhenKnown && !row.value) continue;
      rows.push_back({section, row.id, row.label, rowValueText(row)});
    }
  };
  rows.push_back({0, 2, "Track analyses", ""});
  const long n = track->getWayPointCount();
  // A track without points keeps its heading but gets no analyses, since summarizeTrack would give
  // only a summary of no points.
  if (n > 0) add(2, summarizeTrack(*track), SummaryLayout::Track);

  rows.push_back({0, 3, "A-B analyses", ""});
  rows.push_back({3, 30, "Waypoint A", markText(markA)});
  rows.push_back({3, 31, "Waypoint B", markText(markB)});
  // Both markers must be set and inside the track; their order does not matter, since the section
  // runs from the smaller to the larger index: markA 7 and markB 2 give points 2 to 7.
  if (markA >= 0 && markB >= 0 && n > 0 && std::max(markA, markB) < n) {
    add(3, summarizeTrack(*track, std::min(markA, markB), std::max(markA, markB)),
        SummaryLayout::Section);
  }
  return rows;
}
