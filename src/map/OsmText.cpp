/*
 * Checks and repairs attribute text so that it is valid UTF-8 holding only characters XML allows.
 * sequenceAt reads one UTF-8 sequence and reports either its length or how many bytes make up the
 * invalid prefix. isCleanXmlText uses it to test a text, and repairXmlText uses it to copy a text
 * while replacing each invalid prefix with U+FFFD. decodeXmlText first expands entities and
 * character references, then repairs the result.
 */
#include "OsmText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "OsmMapReader.h"
#include "sorvexc_utf8.h"

bool isXmlCharacter(uint32_t c) {
  // Of the control characters below U+0020, only tab, line feed and carriage return are allowed.
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c <= 0xD7FF) return true;
  // The surrogate range U+D800..U+DFFF is excluded.
  if (c < 0xE000) return false;
  if (c <= 0xFFFD) return true;
  return c >= 0x10000 && c <= 0x10FFFF;
}

namespace {

// The length of the valid UTF-8 sequence at `p` holding an allowed
// character, or 0 when the bytes there are invalid or the character is not
// allowed. `invalidLength` is then the length of the maximal invalid
// prefix (at least 1).
size_t sequenceAt(const unsigned char* p, const unsigned char* end, size_t& invalidLength) {
  invalidLength = 1;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return isXmlCharacter(b0) ? 1 : 0;
  size_t length;
  uint32_t c;
  // Lead bytes C0, C1 and F5 and above are rejected outright. The narrowed second-byte ranges
  // below reject overlong forms (E0, F0) and values above U+10FFFF (F4).
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    // A sequence cut off by the end of the text is invalid; `invalidLength` covers the bytes that
    // were still valid.
    if (p + i >= end) return 0;
    const unsigned char b = p[i];
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (b < lo || b > hi) return 0;
    // Each valid continuation lengthens the invalid prefix, so E2 82 followed by 'A' gives one
    // U+FFFD for two bytes and then keeps 'A'.
    invalidLength = i + 1;
    c = (c << 6) | (b & 0x3F);
  }
  if (!isXmlCharacter(c)) {
    // A well-formed sequence for a disallowed character is replaced as a whole.
    invalidLength = length;
    return 0;
  }
  return length;
}

}  // namespace

bool isCleanXmlText(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Printable ASCII is passed quickly; control bytes still go through sequenceAt to allow tab,
    // line feed and carriage return.
    if (*p >= 0x20 && *p < 0x80) {
      ++p;
      continue;
    }
    size_t invalid;
    const size_t length = sequenceAt(p, end, invalid);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::string repairXmlText(std::string_view text) {
  if (isCleanXmlText(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = begin;
  const auto* end = p + text.size();
  while (p < end) {
    size_t invalid;
    const size_t length = sequenceAt(p, end, invalid);
    if (length == 0) {
      out += kReplacementCharacter;
      p += invalid;
    } else {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
    }
  }
  return out;
}

std::string decodeXmlText(std::string_view text) {
  // Decoding comes first so that repair also covers the decoded text.
  if (text.find('&') == std::string_view::npos) return repairXmlText(text);
  return repairXmlText(decodeXmlEntities(text));
}

std::string decodeXmlEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  static const struct {
    const char* name;
    char value;
  } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool decoded = false;
    for (const auto& entity : kNamed) {
      // substr clamps to the text, so a short tail such as "am" simply fails to match.
      if (rest.substr(0, std::strlen(entity.name)) == entity.name) {
        out += entity.value;
        // `i` lands on the ';' and the loop's increment moves past it.
        i += std::strlen(entity.name);
        decoded = true;
        break;
      }
    }
    // A reference needs '#' plus at least two more characters.
    if (!decoded && rest.size() > 2 && rest[0] == '#') {
      const bool hex = rest[1] == 'x' || rest[1] == 'X';
      const size_t digitsAt = hex ? 2 : 1;
      const size_t semicolon = rest.find(';');
      // `semicolon > digitsAt` needs at least one digit, so "&#;" and "&#x;" are kept as text.
      if (semicolon != std::string_view::npos && semicolon > digitsAt) {
        const char* digits = rest.data() + digitsAt;
        const char* digitsEnd = rest.data() + semicolon;
        bool allDigits = true;
        for (const char* d = digits; d < digitsEnd; ++d) {
          const char c = *d;
          const bool ok = (c >= '0' && c <= '9') ||
                          (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
          if (!ok) {
            allDigits = false;
            break;
          }
        }
        if (allDigits) {
          // A reference to a character XML does not allow (also one too
          // large for any character) stands for U+FFFD.
          uint32_t codePoint = 0;
          // A value too large for uint32_t fails here and also gives U+FFFD.
          const auto result = std::from_chars(digits, digitsEnd, codePoint, hex ? 16 : 10);
          if (result.ec == std::errc() && result.ptr == digitsEnd && isXmlCharacter(codePoint)) {
            sxAppendUtf8(out, codePoint);
          } else {
            out += kReplacementCharacter;
          }
          // Example "&#65;": rest is "#65;", semicolon is 3, and `i` moves 4 places onto the ';'.
          i += semicolon + 1;
          decoded = true;
        }
      }
    }
    // Only the '&' is written here; the characters after it are copied by the following
    // iterations.
    if (!decoded) out += '&';  // not an entity: kept as it stands
  }
  return out;
}
