// libFuzzer target: the FIT reader on arbitrary bytes. Most mutations break
// the CRC, which the reader checks first; the target therefore also reads
// each input with its CRCs made right, so that the records behind them are
// fuzzed too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FitReader.h"
#include "Track.h"
#include "WayPoint.h"
#include "sorvexc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sxSetDebugFilter(0);
  return 0;
}

namespace {

void readAll(const uint8_t* data, size_t size) {
  TrackReadResult result = ReadFitBuffer(data, size);
  if (!result.gpx) return;
  // Touch every point so that a bad one shows up here.
  for (long t = 0; t < result.gpx->getTrackCount(); ++t) {
    Track* track = result.gpx->getTrack(t);
    for (long i = 0; i < track->getWayPointCount(); ++i) {
      volatile double sink = track->getWayPoint(i)->getLatitude();
      (void)sink;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readAll(data, size);
  if (size >= 14 && (data[0] == 12 || data[0] == 14)) {
    std::vector<uint8_t> fixed(data, data + size);
    fixed[8] = '.';
    fixed[9] = 'F';
    fixed[10] = 'I';
    fixed[11] = 'T';
    const size_t header = fixed[0];
    uint32_t dataSize = static_cast<uint32_t>(size - header - 2 > 0 ? size - header - 2 : 0);
    if (size < header + 2) dataSize = 0;
    fixed[4] = dataSize & 0xFF;
    fixed[5] = (dataSize >> 8) & 0xFF;
    fixed[6] = (dataSize >> 16) & 0xFF;
    fixed[7] = (dataSize >> 24) & 0xFF;
    if (header == 14) {
      const uint16_t crc = FitCrc16(fixed.data(), 12);
      fixed[12] = crc & 0xFF;
      fixed[13] = crc >> 8;
    }
    if (size >= header + 2) {
      const size_t end = header + dataSize;
      const uint16_t crc = FitCrc16(fixed.data(), end);
      fixed[end] = crc & 0xFF;
      fixed[end + 1] = crc >> 8;
    }
    readAll(fixed.data(), fixed.size());
  }
  return 0;
}
