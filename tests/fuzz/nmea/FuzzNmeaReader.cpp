// libFuzzer target: the NMEA reader on arbitrary text. Every line that
// looks like a sentence is also read with its checksum made right, so that
// the fields behind the checksum are fuzzed, not only the check.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "NmeaReader.h"
#include "TrackFileReader.h"
#include "sorvexc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sxSetDebugFilter(0);
  return 0;
}

namespace {

// Every "$...*" line with its checksum recomputed.
std::string withRightChecksums(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const size_t star = line.rfind('*');
    if (!line.empty() && line[0] == '$' && star != std::string::npos) {
      unsigned sum = 0;
      for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
      line = line.substr(0, star + 1) + hex;
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  LooksLikeNmea(text.data(), text.size());
  TrackReadResult result = ReadNmeaBuffer(text.data(), text.size());
  const std::string fixed = withRightChecksums(text);
  TrackReadResult again = ReadNmeaBuffer(fixed.data(), fixed.size());
  // The dispatch in front of all readers sees the same bytes.
  readTrackBuffer(fixed);
  return 0;
}
