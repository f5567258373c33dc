// The GPX reader and the track analysis.
//
// AnalyzeXmlFile and AnalyzeXmlBuf turn a GPX text into a Gpx document:
// tracks first, then routes, then every way point as a track of its own.
// Well-formed text is read by Mini-XML as it stands; text that Mini-XML
// refuses (malformed, wrongly encoded, ...) is first repaired by HTML Tidy
// in XML mode and then read again. Points whose latitude or longitude is
// missing, not a number or out of range are left out (with a warning in
// the log); a height that is not a finite number is no height. Progress
// goes to the debug log.
#pragma once

#include <tidy/tidy.h>

#include <mxml.h>

#include "sorvexc_gpsmath.h"
#include "sorvexc_list.h"

class Gpx;
class Track;

// --- Documents -------------------------------------------------------------

// What a read had to mend or leave out, for the user to hear about.
struct GpxReadReport {
  bool repaired = false;    // the text was malformed and was read after repair
  bool tooDeep = false;     // elements nested too deep for the repair by Tidy
  long droppedPoints = 0;   // points without a valid position, left out
  bool damaged() const { return repaired || tooDeep || droppedPoints > 0; }
};

// A new document owned by the caller, or null when the file holds no <gpx>.
// Malformed text is mended as far as it goes: what can be read is kept.
Gpx* AnalyzeXmlFile(const char* filename, GpxReadReport* report = nullptr);
// The same for a NUL-terminated GPX text in memory.
Gpx* AnalyzeXmlBuf(const char* buffer, GpxReadReport* report = nullptr);

// How a document was read, for callers that need to tell (tests, tools).
enum class GpxReadPath {
  Automatic,  // direct when Mini-XML accepts the text, otherwise via Tidy
  Direct,     // Mini-XML only; null when it refuses the text
  Tidy,       // always through the Tidy clean-up pass
};
Gpx* AnalyzeXmlFileVia(const char* filename, GpxReadPath path, GpxReadReport* report = nullptr);
Gpx* AnalyzeXmlBufVia(const char* buffer, GpxReadPath path, GpxReadReport* report = nullptr);

// --- The Tidy clean-up pass ------------------------------------------------

// The cleaned text, NUL-terminated, allocated with new[]; release with
// delete[]. Null only when memory runs out.
char* TidyFile(const char* filename);
char* TidyBuf(const char* buffer);
// Applies the reader's Tidy options; returns 1.
int SetTidyDefaults(TidyDoc doc);

// --- Reading from a Mini-XML tree -------------------------------------------
// Each fills the document or track from the given element and returns 1.

int AnalyzeTracks(Gpx* gpx, mxml_node_t* node);
int AnalyzeTrackSegments(Track* track, mxml_node_t* node);
int AnalyzeTrackPoints(Track* track, mxml_node_t* node);
int AnalyzeRoutes(Gpx* gpx, mxml_node_t* node);
int AnalyzeRoutePoints(Track* track, mxml_node_t* node);
int AnalyzeWaypoints(Gpx* gpx, mxml_node_t* node);
// The whole document below the first <gpx> of a tree, or null.
Gpx* AnalyzeXmlTree(mxml_node_t* tree);

// --- Values ------------------------------------------------------------------

// A number at the start of the text (std::from_chars, general format);
// 0 for null, for leading blanks or "+", and for anything unreadable.
double ParseXmlDouble(const char* text);
// An ISO 8601 time ("2019-05-01T08:15:30Z", optionally with fractional
// seconds and a zone offset; no zone means UTC) as whole seconds since the
// Unix epoch in UTC, the fraction dropped; -1 when it is malformed.
long ParseGpxTime(const char* text);

// --- Track analysis ------------------------------------------------------------

// The analysed track `trackIndex` of the document: a list whose first item
// holds a nodes_header_t, followed by one gps_node_t per way point. Null
// for a missing document or track and for a track without points. The
// caller owns the list; FreeTrackData releases it.
list_item_t* AnalyzeTrackData(Gpx* gpx, long trackIndex);
void FreeTrackData(list_item_t* list);
