// Reading GPX documents from files and from memory.
//
// The direct path streams the text through Mini-XML's SAX interface into the
// document. Only when Mini-XML refuses the text does the Tidy clean-up pass
// repair it first; the repaired text is then streamed the same way.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxStreamReader.h"
#include "GpxValueText.h"
#include "sorvexc.h"

namespace {

// Collects Mini-XML's first error message while a text is read, instead of
// letting Mini-XML print it to standard error.
class MxmlErrorCapture {
 public:
  MxmlErrorCapture() {
    sCurrent = this;
    mxmlSetErrorCallback(&MxmlErrorCapture::record);
  }
  ~MxmlErrorCapture() {
    mxmlSetErrorCallback(nullptr);
    sCurrent = nullptr;
  }
  bool failed() const { return mFailed; }
  const std::string& message() const { return mMessage; }

 private:
  static void record(const char* message) {
    if (!sCurrent || sCurrent->mFailed) return;
    sCurrent->mFailed = true;
    sCurrent->mMessage = message ? message : "";
  }
  static thread_local MxmlErrorCapture* sCurrent;
  bool mFailed = false;
  std::string mMessage;
};
thread_local MxmlErrorCapture* MxmlErrorCapture::sCurrent = nullptr;

// Streams a text into `reader`; false when Mini-XML finds it malformed.
bool streamText(const char* text, GpxStreamReader& reader, std::string* error) {
  MxmlErrorCapture capture;
  // Whatever Mini-XML keeps of the text (a leading <?xml ...?>, the open
  // elements when it stops at an error) hangs below this node.
  mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "document");
  mxmlSAXLoadString(top, text, gpxtext::childType, &GpxStreamReader::onSaxEvent, &reader);
  mxmlDelete(top);
  if (!capture.failed() && !reader.complete()) {
    if (error) *error = "the text ends inside an element";
    return false;
  }
  if (error) *error = capture.message();
  return !capture.failed();
}

bool streamFile(const char* filename, GpxStreamReader& reader, std::string* error) {
  const int fd = open(filename, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open the file";
    return false;
  }
  MxmlErrorCapture capture;
  mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "document");
  // Mini-XML's own buffered reading of the descriptor is cheaper than a
  // getc() per character, and the text is never held in memory as a whole.
  mxmlSAXLoadFd(top, fd, gpxtext::childType, &GpxStreamReader::onSaxEvent, &reader);
  mxmlDelete(top);
  close(fd);
  if (error) *error = capture.message();
  if (!capture.failed() && !reader.complete()) {
    if (error) *error = "the text ends inside an element";
    return false;
  }
  return !capture.failed();
}

// Reads the text that Tidy made of the original; null when there is no gpx.
Gpx* readRepaired(char* cleaned) {
  if (!cleaned) {
    sxLog(SX_ERROR, "Out of memory");
    return nullptr;
  }
  GpxStreamReader reader;
  const bool ok = streamText(cleaned, reader, nullptr);
  delete[] cleaned;
  return ok ? reader.finish() : nullptr;
}

}  // namespace

Gpx* AnalyzeXmlFileVia(const char* filename, GpxReadPath path) {
  sxLog(SX_INFO, "Loading XML/GPX file \"%s\"", filename ? filename : "");
  if (!filename) return nullptr;
  Gpx* gpx = nullptr;
  if (path != GpxReadPath::Tidy) {
    GpxStreamReader reader;
    std::string error;
    if (streamFile(filename, reader, &error)) {
      gpx = reader.finish();
      if (!gpx) sxLog(SX_ERROR, "No <gpx> tag found!");
      return gpx;
    }
    if (path == GpxReadPath::Direct) return nullptr;
    sxLog(SX_INFO, "Mini-XML could not read the text (%s): repairing it", error.c_str());
  }
  gpx = readRepaired(TidyFile(filename));
  if (!gpx) sxLog(SX_ERROR, "No <gpx> tag found!");
  return gpx;
}

Gpx* AnalyzeXmlBufVia(const char* buffer, GpxReadPath path) {
  sxLog(SX_INFO, "Loading XML/GPX buffer");
  if (!buffer) return nullptr;
  if (path != GpxReadPath::Tidy) {
    GpxStreamReader reader;
    std::string error;
    if (streamText(buffer, reader, &error)) return reader.finish();
    if (path == GpxReadPath::Direct) return nullptr;
    sxLog(SX_INFO, "Mini-XML could not read the text (%s): repairing it", error.c_str());
  }
  return readRepaired(TidyBuf(buffer));
}

Gpx* AnalyzeXmlFile(const char* filename) {
  return AnalyzeXmlFileVia(filename, GpxReadPath::Automatic);
}

Gpx* AnalyzeXmlBuf(const char* buffer) { return AnalyzeXmlBufVia(buffer, GpxReadPath::Automatic); }
