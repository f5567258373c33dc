// libFuzzer target: the GPX reader on arbitrary bytes, through both reading
// paths, and the track analysis of whatever it reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "sorvexc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sxSetDebugFilter(0);  // the log would only slow the fuzzer down
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
  std::unique_ptr<Gpx> gpx(AnalyzeXmlBuf(text.c_str()));
  if (gpx) {
    for (long i = 0; i < gpx->getTrackCount(); ++i) FreeTrackData(AnalyzeTrackData(gpx.get(), i));
  }
  // The Tidy pass also on text that Mini-XML would have accepted.
  std::unique_ptr<Gpx> repaired(AnalyzeXmlBufVia(text.c_str(), GpxReadPath::Tidy));
  ParseGpxTime(text.c_str());
  ParseXmlDouble(text.c_str());
  return 0;
}
