// The Tidy clean-up pass: repairs a GPX text that Mini-XML refuses and hands
// back a well-formed copy. The text is first made UTF-8 and its tags are
// balanced (GpxRepair.h); nesting too deep for Tidy is refused before Tidy
// sees it.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include "GpxAnalyzer.h"
#include "GpxRepair.h"
#include "sorvexc.h"

int SetTidyDefaults(TidyDoc doc) {
  tidyOptSetBool(doc, TidyXmlTags, yes);
  tidyOptSetBool(doc, TidyMakeClean, yes);
  // Nothing reads the indentation, and indenting makes the text grow with
  // the square of the nesting depth.
  tidyOptSetInt(doc, TidyIndentContent, TidyNoState);
  tidyOptSetInt(doc, TidyWrapLen, 0);
  tidyOptSetInt(doc, TidyVertSpace, TidyNoState);
  tidyOptSetBool(doc, TidyLiteralAttribs, yes);
  tidyOptSetBool(doc, TidyQuiet, yes);
  tidyOptSetBool(doc, TidyShowWarnings, no);
  tidyOptSetInt(doc, TidyShowErrors, 0);
  tidySetCharEncoding(doc, "utf8");
  tidySetReportFilter(doc, nullptr);
  return 1;
}

namespace {

// Saves the repaired document into an exactly sized buffer: one probe call
// measures it, the second writes it.
char* saveCleanedText(TidyDoc doc) {
  char* probe = new (std::nothrow) char[2];
  if (!probe) sxLog(SX_ERROR, "Out of memory");
  uint length = 1;
  int status = tidySaveString(doc, probe, &length);
  sxLog(SX_INFO, "tidySaveString: %d (-12 = ok)", status);
  delete[] probe;

  sxLog(SX_INFO, "Allocating %d bytes of memory", static_cast<int>(length + 1));
  char* text = new (std::nothrow) char[length + 1];
  if (!text) {
    sxLog(SX_ERROR, "Out of memory");
    return nullptr;
  }
  uint written = length;
  status = tidySaveString(doc, text, &written);
  sxLog(SX_INFO, "tidySaveString: %d", status);
  sxLog(SX_INFO, "tidySaveString (buflen): %d", static_cast<int>(written));
  // An empty document writes nothing at all.
  text[written <= length ? written : length] = '\0';
  return text;
}

}  // namespace

namespace {

char* emptyText() {
  char* text = new (std::nothrow) char[1];
  if (text) text[0] = '\0';
  return text;
}

// The text as Tidy gets it; false (and a log line) when it nests too deep.
bool prepare(std::string_view original, std::string& prepared) {
  gpxrepair::Balanced balanced = gpxrepair::balanceTags(gpxrepair::toUtf8(original), true);
  if (balanced.depth > gpxrepair::kMaxRepairDepth) {
    sxLog(SX_ERROR, "Elements nested %d deep: more than %d levels are not repaired", balanced.depth,
          gpxrepair::kMaxRepairDepth);
    return false;
  }
  prepared = std::move(balanced.text);
  return true;
}

}  // namespace

char* gpxrepair::tidyCleaned(const std::string& prepared) {
  sxLog(SX_INFO, "tidyme");
  TidyDoc doc = tidyCreate();
  SetTidyDefaults(doc);
  int status = tidyParseString(doc, prepared.c_str());
  sxLog(SX_INFO, "tidyParseFile: %d", status);
  status = tidyCleanAndRepair(doc);
  sxLog(SX_INFO, "tidyCleanAndRepair: %d", status);
  char* text = saveCleanedText(doc);
  tidyRelease(doc);
  sxLog(SX_INFO, "tidyme - end");
  return text;
}

bool gpxrepair::readWholeFile(const char* filename, std::string& bytes) {
  bytes.clear();
  FILE* file = filename ? fopen(filename, "rb") : nullptr;
  if (!file) return false;
  char chunk[1 << 16];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  const bool ok = !ferror(file);
  fclose(file);
  return ok;
}

char* TidyFile(const char* filename) {
  std::string bytes, prepared;
  gpxrepair::readWholeFile(filename, bytes);
  if (!prepare(bytes, prepared)) return emptyText();
  return gpxrepair::tidyCleaned(prepared);
}

char* TidyBuf(const char* buffer) {
  std::string prepared;
  if (!prepare(buffer ? buffer : "", prepared)) return emptyText();
  return gpxrepair::tidyCleaned(prepared);
}
