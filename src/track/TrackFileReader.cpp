// Choosing the reader by content and reading the file.
#include "TrackFileReader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "AppText.h"
#include "FitReader.h"
#include "GeoJsonReader.h"
#include "GpxAnalyzer.h"
#include "IgcReader.h"
#include "KmlReader.h"
#include "NmeaReader.h"
#include "TcxReader.h"
#include "TrackReaderSupport.h"
#include "sorvexc.h"

namespace {

// What the reader had to mend or leave out, for the status line; empty
// when the file was sound.
std::string gpxDamageText(const GpxReadReport& report) {
  std::string text;
  // The parts are joined with "; ", for example "the file is damaged; what could be read is shown;
  // 3 points without a valid position left out".
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  // Too-deep nesting and repair are reported as one or the other, with too-deep taking precedence.
  if (report.tooDeep) add(_("elements nested too deeply to repair; what could be read is shown"));
  else if (report.repaired) add(_("the file is damaged; what could be read is shown"));
  if (report.droppedPoints > 0) {
    add(std::to_string(report.droppedPoints) + " " + _("points without a valid position left out"));
  }
  return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The name of the first element of an XML text, without its namespace
// prefix; the declaration, comments, processing instructions and a
// DOCTYPE before it are passed over. Empty when there is none.
std::string_view rootElement(std::string_view text) {
  size_t at = 0;
  // Each pass skips blanks and then one markup item; any other text before the first element gives
  // an empty name.
  while (at < text.size()) {
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at >= text.size() || text[at] != '<') return {};
    // Comments are tested before "<!" because a comment may hold a '>' that would end the item too
    // early.
    if (text.compare(at, 4, "<!--") == 0) {
      const size_t end = text.find("-->", at + 4);
      if (end == std::string_view::npos) return {};
      at = end + 3;
    } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
      const size_t end = text.find('>', at + 2);
      if (end == std::string_view::npos) return {};
      at = end + 1;
    } else {
      size_t end = at + 1;
      // The name ends at a blank, '>' or '/', so "<gpx/>" gives "gpx"; text that stops inside the
      // name gives the rest of the text.
      while (end < text.size() && !isBlank(text[end]) && text[end] != '>' && text[end] != '/') {
        ++end;
      }
      std::string_view name = text.substr(at + 1, end - at - 1);
      const size_t colon = name.find(':');
      // The namespace prefix is dropped, so "<ns:kml" gives "kml".
      if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
      return name;
    }
  }
  return {};
}

std::string unsupportedMessage(std::string_view root) {
  // Only the first 40 characters of an unknown root name go into the message.
  std::string text = root.empty() ? std::string(_("Unknown file format"))
                                  : std::string(_("Unknown XML document")) + " <" +
                                        std::string(root.substr(0, 40)) + ">";
  return text + "; " + _("supported formats: ") + supportedTrackFormats();
}

}  // namespace

TrackFileFormat DetectTrackFileFormat(const char* data, size_t size) {
  if (!data || size == 0) return TrackFileFormat::Unknown;
  // FIT is binary, so it is tested before any text rules.
  if (LooksLikeFit(reinterpret_cast<const uint8_t*>(data), size)) return TrackFileFormat::Fit;
  std::string_view text(data, size);
  // The byte order mark is removed so that the lead character and the root element are seen.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);  // UTF-8 byte order mark
  size_t first = 0;
  while (first < text.size() && isBlank(text[first])) ++first;
  if (first >= text.size()) return TrackFileFormat::Unknown;
  const char lead = text[first];
  if (lead == '<') {
    const std::string_view root = rootElement(text);
    if (root == "gpx") return TrackFileFormat::Gpx;
    if (root == "TrainingCenterDatabase") return TrackFileFormat::Tcx;
    if (root == "kml") return TrackFileFormat::Kml;
    if (root == "osm") return TrackFileFormat::Osm;
    // Text the GPX reader can still repair (it goes through Tidy).
    if (text.substr(0, 4096).find("<gpx") != std::string_view::npos) return TrackFileFormat::Gpx;
    return TrackFileFormat::Unknown;
  }
  // Any text that starts with '{' or '[' is taken as GeoJSON without further checks. IGC is tested
  // before NMEA.
  if (lead == '{' || lead == '[') return TrackFileFormat::GeoJson;
  if (LooksLikeIgc(text.data(), text.size())) return TrackFileFormat::Igc;
  if (LooksLikeNmea(text.data(), text.size())) return TrackFileFormat::Nmea;
  return TrackFileFormat::Unknown;
}

TrackFileFormat detectTrackFileFormatOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return TrackFileFormat::Unknown;
  // Enough for a long XML prologue and the first lines of a log.
  std::string head(65536, '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  // The read stops at the end of a shorter file; gcount shrinks the buffer to the bytes actually
  // read, so detection sees only those.
  head.resize(static_cast<size_t>(in.gcount()));
  return DetectTrackFileFormat(head.data(), head.size());
}

const char* TrackFileFormatName(TrackFileFormat format) {
  switch (format) {
    case TrackFileFormat::Gpx: return "GPX";
    case TrackFileFormat::Tcx: return "TCX";
    case TrackFileFormat::Fit: return "FIT";
    case TrackFileFormat::Kml: return "KML";
    case TrackFileFormat::Igc: return "IGC";
    case TrackFileFormat::GeoJson: return "GeoJSON";
    case TrackFileFormat::Nmea: return "NMEA";
    case TrackFileFormat::Osm: return "OSM";
    case TrackFileFormat::Unknown: break;
  }
  return "";
}

TrackReadResult readTrackBuffer(const std::string& bytes) {
  const TrackFileFormat format = DetectTrackFileFormat(bytes.data(), bytes.size());
  switch (format) {
    case TrackFileFormat::Gpx: {
      // A GPX document without tracks is no damage: the caller says that
      // it holds none.
      GpxReadReport report;
      // AnalyzeXmlBuf fills the report, and the unique_ptr takes ownership of the document it
      // returns.
      std::unique_ptr<Gpx> gpx(AnalyzeXmlBuf(bytes.c_str(), &report));
      // Too-deep nesting fails only when nothing usable came back; with tracks, it becomes part of
      // the message instead.
      if (report.tooDeep && (!gpx || gpx->getTrackCount() == 0)) {
        return trackread::failure(
            _("elements nested more than 1,000 deep cannot be repaired"));
      }
      if (!gpx) return trackread::failure(trackread::readError("GPX", _("no <gpx> element"), ""));
      TrackReadResult result;
      result.gpx = std::move(gpx);
      result.message = gpxDamageText(report);
      return result;
    }
    // The TCX and KML readers take text that ends at a NUL, while the others are given the size.
    case TrackFileFormat::Tcx: return ReadTcxBuffer(bytes.c_str());
    case TrackFileFormat::Fit:
      return ReadFitBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    case TrackFileFormat::Kml: return ReadKmlBuffer(bytes.c_str());
    case TrackFileFormat::Igc: return ReadIgcBuffer(bytes.data(), bytes.size());
    case TrackFileFormat::GeoJson: return ReadGeoJsonBuffer(bytes.data(), bytes.size());
    case TrackFileFormat::Nmea: return ReadNmeaBuffer(bytes.data(), bytes.size());
    case TrackFileFormat::Osm:
      return trackread::failure(std::string(_("This is an OpenStreetMap map, not a track")) +
                                "; " + _("supported formats: ") + supportedTrackFormats());
    case TrackFileFormat::Unknown: break;
  }
  // Empty bytes arrive here as Unknown, because detection returns Unknown for size 0.
  if (bytes.empty()) return trackread::failure(_("The file is empty"));
  // XML with an unknown root is named in the message; non-XML text gives an empty root and so
  // "Unknown file format".
  return trackread::failure(unsupportedMessage(rootElement(bytes)));
}

TrackReadResult loadTrackFile(const std::string& path) {
  sxLog(SX_INFO, "Loading track file \"%s\"", path.c_str());
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return trackread::failure(std::string(_("Cannot open the file: ")) + std::strerror(errno));
  }
  std::string bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A stream that reports no positive size through seeking is read whole through rdbuf instead.
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    in.read(&bytes[0], size);
    // gcount trims the buffer if fewer bytes arrive than the size promised.
    bytes.resize(static_cast<size_t>(in.gcount()));
  } else {
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
  }
  // Reaching the end of the file sets eof and fail but not bad, so only a real read error stops
  // here.
  if (in.bad()) {
    return trackread::failure(std::string(_("Cannot read the file: ")) + std::strerror(errno));
  }
  return readTrackBuffer(bytes);
}

const std::vector<std::string>& trackFileExtensions() {
  // ".json" and ".log" are also used by other kinds of files; the content still decides the
  // reader.
  static const std::vector<std::string> extensions = {".gpx", ".tcx", ".fit", ".kml", ".igc",
                                                      ".geojson", ".json", ".nmea", ".nma",
                                                      ".log"};
  return extensions;
}

std::vector<std::string> trackFileExtensions(TrackFileFormat format) {
  switch (format) {
    case TrackFileFormat::Gpx: return {".gpx"};
    case TrackFileFormat::Tcx: return {".tcx"};
    case TrackFileFormat::Fit: return {".fit"};
    case TrackFileFormat::Kml: return {".kml"};
    case TrackFileFormat::Igc: return {".igc"};
    case TrackFileFormat::GeoJson: return {".geojson", ".json"};
    case TrackFileFormat::Nmea: return {".nmea", ".nma", ".log"};
    // ".osm" appears only here, not in the open-dialog list, because OSM is recognised only to be
    // refused.
    case TrackFileFormat::Osm: return {".osm"};
    case TrackFileFormat::Unknown: break;
  }
  return {};
}

// Lists the formats readTrackBuffer reads; OSM is left out because it is refused.
std::string supportedTrackFormats() { return "GPX, TCX, FIT, KML, IGC, GeoJSON, NMEA 0183"; }
