// The rows that show a track summary: one table behind the statistics panel
// (the whole track and the section between the markers) and the
// command-line summary (text and JSON), so that they cannot show different
// figures. The panel translates the labels and writes the values with
// rowValueText; --info prints the same texts, and its JSON writes each row's
// raw value under the row's field name.
#pragma once

#include <optional>
#include <string>
#include <vector>

class Gpx;
class Track;
struct TrackSummary;

// The figures of a summary that are shown.
enum class SummaryFigure {
  Points, Start, End, Duration, MovingTime, Distance, Direct, Ascent, Descent, MinHeight,
  MaxHeight, Average, MovingAverage, MinSpeed, MaxSpeed, AverageHeartRate, MaxHeartRate,
  AverageCadence, MaxCadence, AveragePower, MaxPower, AverageTemperature,
  Count
};

// Which rows, in which order: the panel's track analyses, the panel's A-B
// analyses, or the command-line summary (in the order of its JSON fields).
enum class SummaryLayout { Track, Section, Info };

// How a row's value is written.
enum class RowFormat {
  Count,     // a whole number: "1234"
  Time,      // seconds since the Unix epoch: "08:15:30" (Clock) or the whole time (Full)
  Duration,  // seconds: "1:02:05"
  Decimal,   // value / divisor with `precision` decimals, then the unit
};

// One figure of a summary.
struct SummaryRow {
  int id;             // the panel's item id
  const char* label;  // untranslated
  const char* field;  // the JSON field of --info; null when --info leaves it out
  RowFormat format;
  int precision;      // decimals shown (Decimal)
  const char* unit;   // after the shown value (Decimal)
  double divisor;     // shown value = value / divisor (kilometres of metres)
  int rawPrecision;   // decimals the value is rounded to, and written with in JSON
  // Rounded to rawPrecision decimals, in the unit of the field (seconds,
  // metres, km/h, bpm, rpm, W, degrees Celsius); empty when the track cannot
  // give it. Everything shown is written from this one rounded value.
  std::optional<double> value;
  bool onlyWhenKnown;  // left out, rather than shown as "-", without a value
};

// The rows of a summary in the layout's order.
std::vector<SummaryRow> summaryRows(const TrackSummary& summary, SummaryLayout layout);
// One figure of a summary as a row with the given id (for a read-out
// outside the panel's layouts, such as the graph's maximum).
SummaryRow summaryRow(const TrackSummary& summary, SummaryFigure figure, int id = 0);

enum class TimeText { Clock, Full };
// The row's value text; "-" without a value. Times as the clock time (the
// panel) or the whole ISO 8601 time (--info).
std::string rowValueText(const SummaryRow& row, TimeText times = TimeText::Clock);
// The row's value as a JSON value: null, a number with rawPrecision
// decimals, or a time as an ISO 8601 string.
std::string rowJsonValue(const SummaryRow& row);

// "2024-05-20T06:35:49Z" of seconds since the Unix epoch.
std::string isoTime(long second);

// One row of the statistics panel: its section, its id, the untranslated
// label and the value text. Sections have id 1, 2, 3 and an empty value.
struct InfoRow {
  int section;  // 0 for the section items themselves
  int id;
  const char* label;
  std::string value;
};
// The panel's rows for a track (null: no rows) of a document, with the
// markers (-1 when unset), in display order: track information, the whole
// track's summary and that of the section between the markers.
std::vector<InfoRow> buildInfoRows(const Gpx& gpx, const Track* track, int markA, int markB);
