// libFuzzer target: the OSM map reader's line scanning on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "OsmMapReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const OsmWay& way : readOsmMapText(text)) {
      if (way.points.size() < 2 || way.feature == OsmFeature::None) __builtin_trap();
      if (way.layer < -10 || way.layer > 10) __builtin_trap();
    }
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  decodeXmlEntities(text);
  xmlAttributeView(text, "k");
  return 0;
}
