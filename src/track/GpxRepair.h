// Internal to the GPX reader: the repairs made to a text that Mini-XML
// refuses, before it is read again (and, failing that, handed to Tidy).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gpxrepair {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isUtf8(std::string_view bytes);

// The text as UTF-8: well-formed UTF-8 sequences stay as they are, every
// other byte is read as Windows-1252 (a superset of Latin-1), so that a
// file with one stray Latin-1 byte keeps its other names intact.
std::string toUtf8(std::string_view bytes);

struct Balanced {
  std::string text;       // well-formed as far as tags go
  bool changed = false;   // something had to be closed, dropped or escaped
  int depth = 0;          // deepest nesting of elements met
};

// Brings the tags into balance: an end tag closes the elements left open
// inside its own element, an end tag without an open element is dropped,
// the elements open at the end are closed, and a tag cut off by the end of
// the text is dropped. A stray "<" or "&" becomes text. With `plainText`,
// comments and processing instructions are dropped and CDATA sections
// become escaped text, so that a value split by them reads as one text;
// the XML declaration and document type are always dropped (the text is
// UTF-8 by now, whatever they said).
Balanced balanceTags(std::string_view text, bool plainText);

// Nesting deeper than this is refused by the repair with Tidy, whose
// clean-up recurses once per level.
constexpr int kMaxRepairDepth = 1000;

// Tidy's clean-up of a text already made UTF-8 and balanced; the cleaned
// text as TidyBuf gives it.
char* tidyCleaned(const std::string& prepared);

// The whole file; false when it cannot be read (bytes then hold what was).
bool readWholeFile(const char* filename, std::string& bytes);

}  // namespace gpxrepair
