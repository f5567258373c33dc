// libFuzzer target: the OSM map reader on arbitrary bytes (any layout,
// relations included), and the repair of names.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "MapRenderer.h"
#include "OsmMapReader.h"
#include "OsmText.h"
#include "sorvexc.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

// The reader notes relations it cannot close in the debug log: not here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sxSetDebugFilter(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    OsmMapStats stats;
    const std::vector<OsmWay> features = readOsmMapText(text, &stats);
    check(stats.ways + stats.relationFeatures.size() == features.size());
    for (const OsmWay& way : features) {
      check(way.points.size() >= 2 && way.feature != OsmFeature::None);
      check(way.layer >= -10 && way.layer <= 10);
      check(isCleanXmlText(way.name));
      for (const OsmPoint& p : way.points) {
        check(std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180);
      }
      // Rings: in order, each closed, together all of the points.
      uint32_t begin = 0;
      for (const uint32_t end : way.rings) {
        check(end >= begin + 4 && end <= way.points.size());
        check(way.points[begin].latitude == way.points[end - 1].latitude &&
              way.points[begin].longitude == way.points[end - 1].longitude);
        begin = end;
      }
      check(way.rings.empty() || begin == way.points.size());
      const OsmPoint anchor = mapLabelAnchor(way);
      check(std::isfinite(anchor.latitude) && std::isfinite(anchor.longitude));
    }
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  check(isCleanXmlText(decodeXmlText(text)));
  xmlAttributeView(text, "k");
  return 0;
}
