// Reading GPX documents from files and from memory.
//
// The direct path streams the text through Mini-XML's SAX interface into the
// document. Only when Mini-XML refuses the text is it mended: made UTF-8,
// its tags balanced and cleaned by Tidy; the mended text is then streamed
// the same way.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxRepair.h"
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

void note(GpxReadReport* report, const GpxStreamReader& reader) {
  if (report) report->droppedPoints += reader.droppedPoints();
}

// Reads the text that Tidy made of the original; null when it holds no gpx
// or Mini-XML still refuses it.
Gpx* readCleaned(char* cleaned, GpxReadReport* report) {
  if (!cleaned) {
    sxLog(SX_ERROR, "Out of memory");
    return nullptr;
  }
  GpxStreamReader reader;
  const bool ok = streamText(cleaned, reader, nullptr);
  delete[] cleaned;
  if (!ok) return nullptr;
  note(report, reader);
  return reader.finish();
}

// Mends a malformed text: made UTF-8, its tags balanced, then repaired by
// Tidy. When Tidy cannot help (or the nesting is too deep to let it try),
// the balanced text is read as far as Mini-XML follows it.
Gpx* readDamaged(std::string_view original, GpxReadReport* report) {
  if (report) report->repaired = true;
  const gpxrepair::Balanced balanced =
      gpxrepair::balanceTags(gpxrepair::toUtf8(original), true);
  Gpx* gpx = nullptr;
  if (balanced.depth > gpxrepair::kMaxRepairDepth) {
    sxLog(SX_ERROR, "Elements nested %d deep: more than %d levels are not repaired", balanced.depth,
          gpxrepair::kMaxRepairDepth);
    if (report) report->tooDeep = true;
  } else {
    gpx = readCleaned(gpxrepair::tidyCleaned(balanced.text), report);
  }
  if (!gpx) {
    GpxStreamReader reader;
    std::string error;
    if (!streamText(balanced.text.c_str(), reader, &error)) {
      sxLog(SX_WARN, "Reading stopped early: %s", error.c_str());
    }
    note(report, reader);
    gpx = reader.finish();
  }
  return gpx;
}

}  // namespace

Gpx* AnalyzeXmlFileVia(const char* filename, GpxReadPath path, GpxReadReport* report) {
  sxLog(SX_INFO, "Loading XML/GPX file \"%s\"", filename ? filename : "");
  if (!filename) return nullptr;
  Gpx* gpx = nullptr;
  if (path != GpxReadPath::Tidy) {
    GpxStreamReader reader;
    std::string error;
    if (streamFile(filename, reader, &error)) {
      note(report, reader);
      gpx = reader.finish();
      if (!gpx) sxLog(SX_ERROR, "No <gpx> tag found!");
      return gpx;
    }
    if (path == GpxReadPath::Direct) return nullptr;
    sxLog(SX_INFO, "Mini-XML could not read the text (%s): repairing it", error.c_str());
  }
  std::string bytes;
  if (gpxrepair::readWholeFile(filename, bytes)) gpx = readDamaged(bytes, report);
  if (!gpx) sxLog(SX_ERROR, "No <gpx> tag found!");
  return gpx;
}

Gpx* AnalyzeXmlBufVia(const char* buffer, GpxReadPath path, GpxReadReport* report) {
  sxLog(SX_INFO, "Loading XML/GPX buffer");
  if (!buffer) return nullptr;
  if (path != GpxReadPath::Tidy) {
    GpxStreamReader reader;
    std::string error;
    if (streamText(buffer, reader, &error)) {
      note(report, reader);
      return reader.finish();
    }
    if (path == GpxReadPath::Direct) return nullptr;
    sxLog(SX_INFO, "Mini-XML could not read the text (%s): repairing it", error.c_str());
  }
  return readDamaged(buffer, report);
}

Gpx* AnalyzeXmlFile(const char* filename, GpxReadReport* report) {
  return AnalyzeXmlFileVia(filename, GpxReadPath::Automatic, report);
}

Gpx* AnalyzeXmlBuf(const char* buffer, GpxReadReport* report) {
  return AnalyzeXmlBufVia(buffer, GpxReadPath::Automatic, report);
}
