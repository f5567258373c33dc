/*
 * Writes one track, or a range of its points, as a GPX 1.1 document with a single trk and trkseg,
 * and saves it to disk. GpxTextOf builds the whole text in memory. appendPoint writes each point's
 * position, height, time, name and sensor extensions, using appendNumber to trim numbers and
 * appendEscaped to escape text. WriteGpxFile writes that text to a temporary file beside the
 * target and renames it into place, reporting any failure as an errno message.
 */
#include "GpxWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "AppText.h"
#include "GpxAnalyzer.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// Escapes the characters that could end text or a quoted attribute, so the same output serves
// both. Bytes from 0x80 up pass through unchanged because the test is on the unsigned value.
void appendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters other than tab and line ends are not allowed
        // in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
          out += c;
        }
    }
  }
}

// A number without trailing zeros, at most `decimals` places.
void appendNumber(std::string& out, double value, int decimals) {
  char text[64];
  // Fixed notation, then trailing zeros and a bare dot are trimmed: 12.5 at 9 places prints
  // 12.500000000 and becomes 12.5, and 3 at 3 places becomes 3.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  char* end = text + std::strlen(text);
  if (std::strchr(text, '.')) {
    while (end > text && end[-1] == '0') --end;
    if (end > text && end[-1] == '.') --end;
  }
  out.append(text, end);
  // A small negative value can print as -0: -0.0001 at 3 places gives -0.000, trimmed to -0. out
  // already holds the text written before this number, so a digit just before the "-" means this
  // is not a lone "-0".
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "-0") == 0 &&
      (out.size() == 2 || !std::isdigit(static_cast<unsigned char>(out[out.size() - 3])))) {
    out.erase(out.size() - 2, 1);  // "-0" reads better as "0"
  }
}

void appendElement(std::string& out, const char* indent, const char* name, double value,
                   int decimals) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  appendNumber(out, value, decimals);
  out += "</";
  out += name;
  out += ">\n";
}

void appendPoint(std::string& out, const WayPoint& point) {
  out += "      <trkpt lat=\"";
  appendNumber(out, point.getLatitude(), 9);
  out += "\" lon=\"";
  appendNumber(out, point.getLongitude(), 9);
  out += "\">\n";
  if (point.hasElevation()) appendElement(out, "        ", "ele", point.getElevation(), 3);
  const std::string& time = point.getTime();
  // Only a time that ParseGpxTime accepts is written, as its stored text and not re-formatted.
  if (!time.empty() && ParseGpxTime(time.c_str()) >= 0) {
    out += "        <time>";
    appendEscaped(out, time);
    out += "</time>\n";
  }
  if (!point.getName().empty()) {
    out += "        <name>";
    appendEscaped(out, point.getName());
    out += "</name>\n";
  }
  const bool tpx = point.hasTemperature() || point.hasHeartRate() || point.hasCadence();
  // power sits directly under extensions, while temperature, heart rate and cadence go inside
  // gpxtpx:TrackPointExtension.
  if (tpx || point.hasPower()) {
    out += "        <extensions>\n";
    if (point.hasPower()) appendElement(out, "          ", "power", point.getPower(), 0);
    if (tpx) {
      out += "          <gpxtpx:TrackPointExtension>\n";
      // The schema's order: atemp, wtemp, depth, hr, cad.
      if (point.hasTemperature()) {
        appendElement(out, "            ", "gpxtpx:atemp", point.getTemperature(), 1);
      }
      if (point.hasHeartRate()) {
        appendElement(out, "            ", "gpxtpx:hr", point.getHeartRate(), 0);
      }
      if (point.hasCadence()) appendElement(out, "            ", "gpxtpx:cad", point.getCadence(), 0);
      out += "          </gpxtpx:TrackPointExtension>\n";
    }
    out += "        </extensions>\n";
  }
  out += "      </trkpt>\n";
}

}  // namespace

std::string GpxTextOf(const Track& track, long first, long last) {
  std::string out;
  // Reserves about 160 bytes per point plus 512 for the frame; 100 points reserve 16512 bytes. A
  // reversed range reserves only the 512.
  out.reserve(static_cast<size_t>(std::max(0L, last - first + 1)) * 160 + 512);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Trelvano\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
      "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"\n"
      "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "  <trk>\n";
  if (!track.getTrackName().empty()) {
    out += "    <name>";
    appendEscaped(out, track.getTrackName());
    out += "</name>\n";
  }
  out += "    <trkseg>\n";
  // The range is clamped to the track's points. A range with first greater than last, or an empty
  // track, writes an empty trkseg.
  if (first < 0) first = 0;
  if (last >= track.getWayPointCount()) last = track.getWayPointCount() - 1;
  for (long i = first; i <= last; ++i) {
    // A null point is skipped without a gap marker.
    if (const WayPoint* point = track.getWayPoint(i)) appendPoint(out, *point);
  }
  out += "    </trkseg>\n  </trk>\n</gpx>\n";
  return out;
}

// Writes to path plus ".part" and renames that over path only after the write and the close both
// succeed. On any failure the temporary is removed and error holds the strerror text.
bool WriteGpxFile(const std::string& path, const Track& track, long first, long last,
                  std::string& error) {
  const std::string text = GpxTextOf(track, first, last);
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // errno is saved before fclose, which may change it, so a failed write reports its own cause.
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    // When the write succeeded but the close failed, the message comes from fclose's errno.
    error = std::strerror(written ? errno : writeErrno);
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
