#include "OsmXmlScanner.h"

#include <cstddef>
#include <cstring>

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Where `marker` starts in [p, end), or null.
const char* findText(const char* p, const char* end, const char* marker, size_t length) {
  while (end - p >= static_cast<ptrdiff_t>(length)) {
    p = static_cast<const char*>(std::memchr(p, marker[0], end - p - length + 1));
    if (!p) return nullptr;
    if (std::memcmp(p, marker, length) == 0) return p;
    ++p;
  }
  return nullptr;
}

// Past the end of a markup declaration such as <!DOCTYPE ...> that may hold
// an internal subset in brackets; null when the text ends first.
const char* skipDeclaration(const char* p, const char* end) {
  int brackets = 0;
  char quote = 0;
  for (; p < end; ++p) {
    const char c = *p;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (c == '>' && brackets == 0) {
      return p + 1;
    }
  }
  return nullptr;
}

}  // namespace

XmlTagScanner::Result XmlTagScanner::next(const char*& p, const char* end, XmlTag& tag) {
  for (;;) {
    const char* open = static_cast<const char*>(std::memchr(p, '<', end - p));
    if (!open) {
      p = end;
      return Result::End;
    }
    p = open;
    const char* q = open + 1;
    if (q == end) return Result::NeedMore;

    if (*q == '?') {  // processing instruction, XML declaration
      const char* close = findText(q + 1, end, "?>", 2);
      if (!close) return Result::NeedMore;
      p = close + 2;
      continue;
    }
    if (*q == '!') {
      if (end - q < 3) return Result::NeedMore;
      if (q[1] == '-' && q[2] == '-') {  // comment
        const char* close = findText(q + 3, end, "-->", 3);
        if (!close) return Result::NeedMore;
        p = close + 3;
        continue;
      }
      if (end - q < 8) return Result::NeedMore;
      if (std::memcmp(q, "![CDATA[", 8) == 0) {
        const char* close = findText(q + 8, end, "]]>", 3);
        if (!close) return Result::NeedMore;
        p = close + 3;
        continue;
      }
      const char* after = skipDeclaration(q + 1, end);
      if (!after) return Result::NeedMore;
      p = after;
      continue;
    }

    tag.end = *q == '/';
    tag.selfClosing = false;
    tag.attributes.clear();
    if (tag.end) ++q;
    const char* nameStart = q;
    while (q < end && !isSpace(*q) && *q != '/' && *q != '>' && *q != '<') ++q;
    if (q == end) return Result::NeedMore;
    tag.name = std::string_view(nameStart, q - nameStart);
    if (*q == '<') {  // a stray '<' in text: look again from the next one
      p = q;
      continue;
    }

    for (;;) {
      while (q < end && isSpace(*q)) ++q;
      if (q == end) return Result::NeedMore;
      const char c = *q;
      if (c == '>') {
        p = q + 1;
        return Result::Tag;
      }
      if (c == '/') {
        if (q + 1 == end) return Result::NeedMore;
        if (q[1] == '>') {
          tag.selfClosing = !tag.end;
          p = q + 2;
          return Result::Tag;
        }
        ++q;  // a stray slash
        continue;
      }
      if (c == '<') {  // the tag was never closed: take what it had
        p = q;
        return Result::Tag;
      }
      const char* attributeName = q;
      while (q < end && !isSpace(*q) && *q != '=' && *q != '>' && *q != '/' && *q != '<') ++q;
      if (q == end) return Result::NeedMore;
      const std::string_view name(attributeName, q - attributeName);
      while (q < end && isSpace(*q)) ++q;
      if (q == end) return Result::NeedMore;
      if (*q != '=') {
        if (name.empty()) ++q;  // cannot happen: keeps the loop moving whatever comes
        continue;               // an attribute without a value
      }
      ++q;
      while (q < end && isSpace(*q)) ++q;
      if (q == end) return Result::NeedMore;
      if (*q == '"' || *q == '\'') {
        const char* close = static_cast<const char*>(std::memchr(q + 1, *q, end - q - 1));
        if (!close) return Result::NeedMore;
        tag.attributes.push_back({name, std::string_view(q + 1, close - q - 1)});
        q = close + 1;
      } else {  // an unquoted value, as far as the next blank or tag end
        const char* valueStart = q;
        while (q < end && !isSpace(*q) && *q != '>' && *q != '<') ++q;
        if (q == end) return Result::NeedMore;
        if (*(q - 1) == '/' && *q == '>') --q;  // <a b=c/>
        tag.attributes.push_back({name, std::string_view(valueStart, q - valueStart)});
      }
    }
  }
}
