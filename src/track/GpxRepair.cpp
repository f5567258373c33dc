/*
 * Prepares a text that Mini-XML refused for another reading. toUtf8 keeps every well-formed UTF-8
 * sequence and recodes each other byte as a single character; balanceTags then copies the text in
 * one pass, escaping stray markup and writing end tags from a stack of open element names. The
 * depth it reports is what the reader compares with kMaxRepairDepth before Tidy sees the text.
 */
#include "GpxRepair.h"

#include <vector>

namespace gpxrepair {

namespace {

// The length of the well-formed UTF-8 sequence at p, or 0.
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
  // Rejects a continuation byte or a lead longer than four bytes, a sequence cut off by end, a
  // follower not of the form 10xxxxxx, and a value that is overlong, above 0x10FFFF or a
  // surrogate: C3 A9 gives 2, while C0 80 decodes to 0, below min 0x80, and gives 0.
  const unsigned char c = *p;
  if (c < 0x80) return 1;
  size_t length;
  unsigned min;
  unsigned codePoint;
  if ((c & 0xE0) == 0xC0) { length = 2; min = 0x80; codePoint = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { length = 3; min = 0x800; codePoint = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { length = 4; min = 0x10000; codePoint = c & 0x07; }
  else return 0;
  if (static_cast<size_t>(end - p) < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (p[i] & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Three bytes at most suffice here, because toUtf8 passes only bytes 0xA0..0xFF and table entries,
// all below 0x10000.
void appendUtf8(std::string& out, unsigned codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Windows-1252's characters for the bytes 0x80..0x9F; the five bytes it
// leaves undefined keep their Latin-1 meaning.
constexpr unsigned kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool isNameChar(unsigned char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether an entity or character reference starts at text[i] ('&').
bool isReference(std::string_view text, size_t i) {
  // Accepts 1 to 8 decimal digits after "&#", 1 to 8 hex digits after "&#x", or 1 to 32 name
  // characters, each directly followed by ';': "&amp;" passes, while "& ", "&#;" and a
  // 33-character name fail.
  size_t j = i + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex) ++j;
    const size_t digits = j;
    while (j < text.size() && j - digits < 8 &&
           ((text[j] >= '0' && text[j] <= '9') ||
            (hex && ((text[j] >= 'a' && text[j] <= 'f') || (text[j] >= 'A' && text[j] <= 'F'))))) {
      ++j;
    }
    return j > digits && j < text.size() && text[j] == ';';
  }
  const size_t start = j;
  while (j < text.size() && j - start < 32 && isNameChar(static_cast<unsigned char>(text[j]))) ++j;
  return j > start && j < text.size() && text[j] == ';';
}

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
}

// The end of a start tag beginning at `from` (the '>'), quotes honoured;
// npos when the text ends first.
size_t tagEnd(std::string_view text, size_t from) {
  // A '>' inside a quoted value does not end the tag, and only the quote that opened the value
  // closes it again.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    } else if (c == '<') {
      return std::string_view::npos - 1;  // a new tag begins: this one is broken
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const size_t length = utf8Length(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const size_t length = utf8Length(p, end);
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
      continue;
    }
    // Only bytes from 0x80 up get here, as every lower byte is accepted above. A lone E9 before
    // ASCII fails as a three-byte lead and is written as C3 A9; bytes 0x80..0x9F go through the
    // table instead.
    appendUtf8(out, *p >= 0xA0 ? *p : kWindows1252[*p - 0x80]);
    ++p;
  }
  return out;
}

// The open stack holds views into text, which must outlive the call. A construct cut off by the
// end of the text sets changed and stops the walk, dropping it and all after it; the loop at the
// end then closes whatever is still open.
Balanced balanceTags(std::string_view text, bool plainText) {
  Balanced result;
  std::string& out = result.text;
  out.reserve(text.size() + 64);
  std::vector<std::string_view> open;
  const size_t npos = std::string_view::npos;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '&') {
      if (isReference(text, i)) {
        out += c;
      } else {
        out += "&amp;";
        result.changed = true;
      }
      ++i;
      continue;
    }
    if (c != '<') {
      out += c;
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.rfind("<!--", 0) == 0) {
      const size_t end = text.find("-->", i + 4);
      if (end == npos) {
        result.changed = true;
        break;
      }
      if (!plainText) out.append(text.substr(i, end + 3 - i));
      i = end + 3;
    } else if (rest.rfind("<![CDATA[", 0) == 0) {
      const size_t end = text.find("]]>", i + 9);
      // Without "]]>" the data runs to the end of the text and is kept as escaped text even
      // without plainText.
      const std::string_view data = text.substr(i + 9, end == npos ? npos : end - i - 9);
      if (plainText || end == npos) {
        appendEscaped(out, data);
      } else {
        out.append(text.substr(i, end + 3 - i));
      }
      if (end == npos) {
        result.changed = true;
        break;
      }
      i = end + 3;
    } else if (rest.rfind("<?", 0) == 0) {
      const size_t end = text.find("?>", i + 2);
      if (end == npos) {
        result.changed = true;
        break;
      }
      // Only "<?xml" followed by a blank or '?' is the declaration; "<?xml-stylesheet ...?>" is an
      // instruction and stays when plainText is off.
      const bool declaration = rest.rfind("<?xml", 0) == 0 && rest.size() > 5 &&
                               (isSpace(rest[5]) || rest[5] == '?');
      if (!plainText && !declaration) out.append(text.substr(i, end + 2 - i));
      i = end + 2;
    } else if (rest.rfind("<!", 0) == 0) {
      // A document type, perhaps with an internal subset in brackets.
      const size_t bracket = text.find('[', i);
      size_t end = text.find('>', i);
      // A '>' inside an internal subset would end the document type too early, so the end is the
      // first "]>" after the '['.
      if (bracket != npos && end != npos && bracket < end) end = text.find("]>", bracket);
      if (end == npos) {
        result.changed = true;
        break;
      }
      i = text.find('>', end) + 1;
    } else if (rest.rfind("</", 0) == 0) {
      size_t j = i + 2;
      while (j < text.size() && isNameChar(static_cast<unsigned char>(text[j]))) ++j;
      const std::string_view name = text.substr(i + 2, j - i - 2);
      const size_t end = text.find('>', j);
      if (end == npos) {
        result.changed = true;
        break;
      }
      // Finds the nearest open element of that name. With open = gpx, trk, trkseg, "</trk>" gives
      // match 2, writes "</trkseg>" as an implied close (setting changed) and then "</trk>"; a
      // name that is not open writes nothing.
      size_t match = open.size();
      while (match > 0 && open[match - 1] != name) --match;
      if (match == 0) {
        result.changed = true;  // nothing of that name is open
      } else {
        while (open.size() >= match) {
          if (open.size() > match) result.changed = true;
          out += "</";
          out.append(open.back());
          out += '>';
          open.pop_back();
        }
      }
      i = end + 1;
    } else if (i + 1 < text.size() && isNameStart(static_cast<unsigned char>(text[i + 1]))) {
      size_t j = i + 1;
      while (j < text.size() && isNameChar(static_cast<unsigned char>(text[j]))) ++j;
      const std::string_view name = text.substr(i + 1, j - i - 1);
      const size_t end = tagEnd(text, j);
      if (end == npos) {
        result.changed = true;
        break;
      }
      // The tag met a '<' before its '>', so it is dropped and the walk resumes at the next '<'
      // after its name.
      if (end == npos - 1) {  // broken off by the next tag: dropped
        result.changed = true;
        i = text.find('<', j);
        continue;
      }
      out.append(text.substr(i, end + 1 - i));
      // A tag ending in "/>" is empty and not pushed, so "<gpx><trk/>" leaves depth 1.
      if (text[end - 1] != '/') {
        open.push_back(name);
        if (static_cast<int>(open.size()) > result.depth) result.depth = static_cast<int>(open.size());
      }
      i = end + 1;
    } else {
      out += "&lt;";
      result.changed = true;
      ++i;
    }
  }
  if (!open.empty()) result.changed = true;
  while (!open.empty()) {
    out += "</";
    out.append(open.back());
    out += '>';
    open.pop_back();
  }
  return result;
}

}  // namespace gpxrepair
