/*
 * Turns an XML text into open and close calls on an XmlEventHandler by running Mini-XML's SAX
 * loader with onSaxEvent as its callback. EventState carries the handler, the text gathered since
 * the last tag, the nesting depth, the names of the open elements and the first error. A
 * thread-local pointer to that state lets the global error callback record the message. After
 * loading, a reported error or a depth above zero makes ReadXmlEvents hand any trailing text to
 * the handler's onCutOff and return false with a message.
 */
#include "XmlEventReader.h"

#include <cstring>
#include <vector>

#include "AppText.h"

namespace {

struct EventState {
  XmlEventHandler* handler = nullptr;
  std::string text;
  int depth = 0;
  std::vector<std::string> open;  // names of the open elements
  bool failed = false;
  std::string error;
};

// Mini-XML's error callback gets no user data, so it reaches the running read's state through this
// pointer; ReadXmlEvents saves and restores it around each read.
thread_local EventState* gCurrent = nullptr;

// Only the first message is kept; later errors, and errors raised while no read is running, are
// dropped.
void recordError(const char* message) {
  if (!gCurrent || gCurrent->failed) return;
  gCurrent->failed = true;
  gCurrent->error = message ? message : "";
}

// Names starting with '!' or '?' are declarations and processing instructions, so they get no
// depth or events; a name starting with "![CDATA[" is not counted as such markup.
bool isMarkup(const char* name) {
  return name && (name[0] == '!' || name[0] == '?') && std::strncmp(name, "![CDATA[", 8) != 0;
}

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void onSaxEvent(mxml_node_t* node, mxml_sax_event_t event, void* data) {
  auto* state = static_cast<EventState*>(data);
  switch (event) {
    case MXML_SAX_ELEMENT_OPEN: {
      const char* name = mxmlGetElement(node);
      if (isMarkup(name)) break;
      ++state->depth;
      state->open.emplace_back(XmlLocalName(name));
      // Text is cleared both on open and on close, so a parent's text at its close is only what
      // followed its last child's close.
      state->text.clear();
      state->handler->onOpen(XmlLocalName(name), node);
      break;
    }
    case MXML_SAX_ELEMENT_CLOSE: {
      const char* name = mxmlGetElement(node);
      if (isMarkup(name)) break;
      --state->depth;
      if (!state->open.empty()) state->open.pop_back();
      state->handler->onClose(XmlLocalName(name), trimmed(state->text));
      state->text.clear();
      break;
    }
    case MXML_SAX_DATA:
      if (const char* run = mxmlGetOpaque(node)) state->text += run;
      break;
    case MXML_SAX_CDATA:
      if (const char* run = mxmlGetCDATA(node)) state->text += run;
      break;
    case MXML_SAX_COMMENT:
    case MXML_SAX_DIRECTIVE:
      break;
  }
}

mxml_type_t opaqueText(mxml_node_t*) { return MXML_OPAQUE; }

}  // namespace

const char* XmlLocalName(const char* name) {
  if (!name) return "";
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool ReadXmlEvents(const char* text, XmlEventHandler& handler, std::string& error) {
  EventState state;
  state.handler = &handler;
  EventState* previous = gCurrent;
  gCurrent = &state;
  mxmlSetErrorCallback(recordError);
  mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "document");
  mxmlSAXLoadString(top, text, opaqueText, onSaxEvent, &state);
  mxmlDelete(top);
  mxmlSetErrorCallback(nullptr);
  gCurrent = previous;
  // With no error but a depth above zero, the text ended while elements were still open.
  if (!state.failed && state.depth == 0) return true;
  if (!state.open.empty()) {
    // The text of the innermost open element since its last tag: what
    // stands after the last ">" of the input, when no tag begins there.
    const char* lastTag = std::strrchr(text, '>');
    const char* tail = lastTag ? lastTag + 1 : text;
    // The tail counts as the innermost element's text only when no '<' follows the last '>'; for
    // "<a><b>12", with b innermost, onCutOff gets "b" and "12".
    if (!std::strchr(tail, '<')) handler.onCutOff(state.open.back().c_str(), tail);
  }
  error = state.failed ? state.error : std::string(_("the text ends inside an element"));
  return false;
}
