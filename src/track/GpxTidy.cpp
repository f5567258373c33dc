// The Tidy clean-up pass: repairs a GPX text that Mini-XML refuses and hands
// back a well-formed, re-indented copy.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include "GpxAnalyzer.h"
#include "sorvexc.h"

int SetTidyDefaults(TidyDoc doc) {
  tidyOptSetBool(doc, TidyXmlTags, yes);
  tidyOptSetBool(doc, TidyMakeClean, yes);
  tidyOptSetInt(doc, TidyIndentContent, TidyAutoState);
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

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isUtf8(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length;
    unsigned min;
    unsigned codePoint;
    if ((c & 0xE0) == 0xC0) { length = 2; min = 0x80; codePoint = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { length = 3; min = 0x800; codePoint = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { length = 4; min = 0x10000; codePoint = c & 0x07; }
    else return false;
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    p += length;
  }
  return true;
}

bool isUtf8File(const char* filename) {
  FILE* file = fopen(filename, "rb");
  if (!file) return true;
  std::string text;
  char chunk[1 << 16];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  fclose(file);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  return isUtf8(bytes, bytes + text.size());
}

// GPX is UTF-8 by default, but older programs write Latin-1 or Windows
// code pages; such text is read as Windows-1252 and written out as UTF-8.
void chooseInputEncoding(TidyDoc doc, bool utf8) {
  if (!utf8) tidySetInCharEncoding(doc, "win1252");
}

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

char* TidyFile(const char* filename) {
  sxLog(SX_INFO, "tidyme");
  TidyDoc doc = tidyCreate();
  SetTidyDefaults(doc);
  chooseInputEncoding(doc, isUtf8File(filename));
  int status = tidyParseFile(doc, filename);
  sxLog(SX_INFO, "tidyParseFile: %d", status);
  status = tidyCleanAndRepair(doc);
  sxLog(SX_INFO, "tidyCleanAndRepair: %d", status);
  char* text = saveCleanedText(doc);
  tidyRelease(doc);
  sxLog(SX_INFO, "tidyme - end");
  return text;
}

char* TidyBuf(const char* buffer) {
  sxLog(SX_INFO, "tidyme");
  TidyDoc doc = tidyCreate();
  SetTidyDefaults(doc);
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
  chooseInputEncoding(doc, isUtf8(bytes, bytes + std::strlen(buffer)));
  int status = tidyParseString(doc, buffer);
  sxLog(SX_INFO, "tidyParseFile: %d", status);
  status = tidyCleanAndRepair(doc);
  sxLog(SX_INFO, "tidyCleanAndRepair: %d", status);
  char* text = saveCleanedText(doc);
  tidyRelease(doc);
  sxLog(SX_INFO, "tidyme - end");
  return text;
}
