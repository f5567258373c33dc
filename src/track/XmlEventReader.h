// Reading an XML text as a stream of element events with Mini-XML's SAX
// interface, for the readers of XML track formats (TCX, KML). Names come
// without their namespace prefix; each element's own text (text runs and
// CDATA, blanks at the ends trimmed) arrives with its close. A text that
// breaks off or is malformed still delivers every element closed before
// the fault.
#pragma once

#include <mxml.h>

#include <string>

class XmlEventHandler {
 public:
  virtual ~XmlEventHandler() = default;
  virtual void onOpen(const char* localName, mxml_node_t* element) = 0;
  virtual void onClose(const char* localName, const std::string& text) = 0;
  // The text broke off inside the element `localName` after `text` (as it
  // stands, untrimmed; its last piece may be cut short).
  virtual void onCutOff(const char* localName, const std::string& text) {
    (void)localName;
    (void)text;
  }
};

// False when Mini-XML found the text malformed or cut off; `error` then
// says what and where.
bool ReadXmlEvents(const char* text, XmlEventHandler& handler, std::string& error);

// The name without a namespace prefix ("gx:Track" gives "Track").
const char* XmlLocalName(const char* name);
