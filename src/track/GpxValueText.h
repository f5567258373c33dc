// Internal to the GPX reader: which elements carry values and how their text
// is taken, shared by the tree reader and the streaming reader so that both
// read a document alike.
#pragma once

#include <mxml.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "GpxSensorValues.h"

class WayPoint;

namespace gpxtext {

// Elements whose first text child is a value (name, number, ele, ...).
inline bool isValueElement(const char* name) {
  if (!name) return false;
  switch (name[0]) {
    case 'n': return std::strcmp(name, "name") == 0 || std::strcmp(name, "number") == 0;
    case 'e': return std::strcmp(name, "ele") == 0;
    case 't': return std::strcmp(name, "time") == 0;
    case 'c': return std::strcmp(name, "cmt") == 0;
    case 'd': return std::strcmp(name, "desc") == 0;
    default: return false;
  }
}

// Mini-XML keeps comments, processing instructions and declarations as
// elements whose names begin with "!--", "?" or "!"; CDATA sections as
// elements named "![CDATA[...".
inline bool isCData(const char* elementName) {
  return elementName && std::strncmp(elementName, "![CDATA[", 8) == 0;
}
inline bool isMarkup(const char* elementName) {
  return elementName && (elementName[0] == '!' || elementName[0] == '?') && !isCData(elementName);
}

// A value's text is the text of its element up to the element's first child
// element: text runs and CDATA sections, with comments passed over. Runs of
// blanks, tabs and line ends become one blank and the ends are trimmed, as
// Tidy writes text, so that a value reads the same whether or not the text
// went through Tidy. A value that is empty after this counts as absent.
inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool normalizeValue(std::string& text) {
  size_t out = 0;
  bool pendingSpace = false;
  for (char c : text) {
    if (isXmlSpace(c)) {
      pendingSpace = out > 0;
      continue;
    }
    if (pendingSpace) text[out++] = ' ';
    pendingSpace = false;
    text[out++] = c;
  }
  text.resize(out);
  return out > 0;
}

// The value of a value element in a tree; false when it has none.
inline bool valueText(mxml_node_t* element, std::string& text) {
  text.clear();
  for (mxml_node_t* child = mxmlGetFirstChild(element); child; child = mxmlGetNextSibling(child)) {
    if (mxmlGetType(child) == MXML_OPAQUE) {
      if (const char* run = mxmlGetOpaque(child)) text += run;
      continue;
    }
    if (mxmlGetType(child) != MXML_ELEMENT) break;
    const char* name = mxmlGetElement(child);
    if (isCData(name)) {
      if (const char* data = mxmlGetCDATA(child)) text += data;
    } else if (!isMarkup(name)) {
      break;
    }
  }
  return normalizeValue(text);
}

// Mini-XML type callback: text is kept only inside value elements and the
// sensor values of points' extensions.
inline mxml_type_t childType(mxml_node_t* node) {
  const char* name = mxmlGetElement(node);
  return isValueElement(name) || gpxsensor::sensorOf(name) != gpxsensor::Sensor::None
             ? MXML_OPAQUE
             : MXML_IGNORE;
}

// A coordinate attribute: a decimal number (a leading "+" allowed, as XML
// Schema allows it), blanks around it allowed, nothing after it, finite and
// within +-limit degrees.
inline bool coordinate(const char* text, double limit, double& value) {
  if (!text) return false;
  const char* begin = text;
  const char* end = text + std::strlen(text);
  while (begin < end && isXmlSpace(*begin)) ++begin;
  while (end > begin && isXmlSpace(end[-1])) --end;
  if (end - begin > 1 && *begin == '+' && begin[1] != '-' && begin[1] != '+') ++begin;
  const auto result = std::from_chars(begin, end, value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value) &&
         std::fabs(value) <= limit;
}

// The position of a point element. False when the latitude or longitude is
// missing, unreadable, not finite or out of range: such a point is left out.
inline bool position(mxml_node_t* element, double& latitude, double& longitude) {
  return coordinate(mxmlElementGetAttr(element, "lat"), 90, latitude) &&
         coordinate(mxmlElementGetAttr(element, "lon"), 180, longitude);
}

// A height text: a finite number, or no height at all.
inline bool height(double parsed) { return std::isfinite(parsed); }

// A new point at the element's position, or null (and a warning in the log)
// when the element has no valid position.
WayPoint* newPoint(mxml_node_t* element);

}  // namespace gpxtext
