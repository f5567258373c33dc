#include "OsmMapReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "AppText.h"
#include "sorvexc_utf8.h"

namespace {

// Node positions by id: open addressing with linear probing, so that a map
// of millions of nodes needs one array and no allocation per node.
class NodeTable {
 public:
  NodeTable() { mSlots.resize(1 << 16); }

  void set(int64_t id, OsmPoint point) {
    if (id == kEmpty) {
      mSpecial = point;
      mHasSpecial = true;
      return;
    }
    if ((mCount + 1) * 2 > mSlots.size()) grow();
    Slot& slot = find(id);
    if (slot.id == kEmpty) {
      slot.id = id;
      ++mCount;
    }
    slot.point = point;
  }

  const OsmPoint* get(int64_t id) const {
    if (id == kEmpty) return mHasSpecial ? &mSpecial : nullptr;
    const Slot& slot = const_cast<NodeTable*>(this)->find(id);
    return slot.id == kEmpty ? nullptr : &slot.point;
  }

 private:
  static constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();
  struct Slot {
    int64_t id = kEmpty;
    OsmPoint point;
  };

  static uint64_t hash(int64_t id) {
    uint64_t x = static_cast<uint64_t>(id) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }

  Slot& find(int64_t id) {
    const size_t mask = mSlots.size() - 1;
    size_t index = hash(id) & mask;
    while (mSlots[index].id != kEmpty && mSlots[index].id != id) index = (index + 1) & mask;
    return mSlots[index];
  }

  void grow() {
    std::vector<Slot> old(mSlots.size() * 2);
    old.swap(mSlots);
    for (const Slot& slot : old) {
      if (slot.id != kEmpty) find(slot.id) = slot;
    }
  }

  std::vector<Slot> mSlots;
  size_t mCount = 0;
  OsmPoint mSpecial;
  bool mHasSpecial = false;
};

// What a line holds: the element starts and ends the scanner looks for.
struct LineKinds {
  bool node = false, way = false, nd = false, tag = false, wayEnd = false;
};

bool startsWith(const char* p, const char* end, const char* prefix, size_t length) {
  return static_cast<size_t>(end - p) >= length && std::memcmp(p, prefix, length) == 0;
}

LineKinds scanLine(std::string_view line) {
  LineKinds kinds;
  const char* p = line.data();
  const char* end = p + line.size();
  while ((p = static_cast<const char*>(std::memchr(p, '<', end - p))) != nullptr) {
    ++p;
    if (startsWith(p, end, "node ", 5)) kinds.node = true;
    else if (startsWith(p, end, "way ", 4)) kinds.way = true;
    else if (startsWith(p, end, "nd ", 3)) kinds.nd = true;
    else if (startsWith(p, end, "tag ", 4)) kinds.tag = true;
    else if (startsWith(p, end, "/way>", 5)) kinds.wayEnd = true;
  }
  return kinds;
}

[[noreturn]] void throwInvalidNumber(std::string_view text) {
  throw std::invalid_argument(std::string(_("Invalid XML number: ")) + std::string(text));
}

// The layer tag: a decimal integer at the start, clamped to -10..10; 0 when
// none can be read.
int parseLayer(const std::string& text) {
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && value <= 10) value = value * 10 + (*p++ - '0');
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, -10, 10));
}

// One way being read.
struct OpenWay {
  bool inside = false;
  std::vector<int64_t> references;
  OsmTags tags;
};

void finishWay(OpenWay& open, const NodeTable& nodes, std::vector<OsmWay>& ways) {
  const OsmFeature feature = classifyOsmWay(open.tags);
  if (feature == OsmFeature::None) return;
  OsmWay way;
  way.feature = feature;
  way.name = osmTag(open.tags, "name:de");
  if (way.name.empty()) way.name = osmTag(open.tags, "name");
  const std::vector<int64_t>& refs = open.references;
  way.area = refs.size() > 2 && refs.front() == refs.back();
  way.boundary = !osmTag(open.tags, "boundary").empty();
  way.bridge = osmTagIs(open.tags, "bridge", "yes") || osmTagIs(open.tags, "bridge", "viaduct");
  way.tunnel = osmTagIs(open.tags, "tunnel", "yes");
  way.layer = parseLayer(osmTag(open.tags, "layer"));
  way.points.reserve(refs.size());
  for (int64_t ref : refs) {
    if (const OsmPoint* point = nodes.get(ref)) way.points.push_back(*point);
  }
  if (way.points.size() < 2) return;
  way.points.shrink_to_fit();
  ways.push_back(std::move(way));
}

class LineHandler {
 public:
  void operator()(std::string_view line) {
    const LineKinds kinds = scanLine(line);
    if (!mWay.inside && kinds.node) {
      const std::string_view id = xmlAttributeView(line, "id");
      const std::string_view lat = xmlAttributeView(line, "lat");
      const std::string_view lon = xmlAttributeView(line, "lon");
      if (!id.empty() && !lat.empty() && !lon.empty()) {
        mNodes.set(osmId(id), OsmPoint{xmlNumber(lat), xmlNumber(lon)});
      }
    } else if (kinds.way) {
      mWay.inside = true;
      mWay.references.clear();
      mWay.tags.clear();
    } else if (mWay.inside && kinds.nd) {
      const std::string_view ref = xmlAttributeView(line, "ref");
      if (!ref.empty()) mWay.references.push_back(osmId(ref));
    } else if (mWay.inside && kinds.tag) {
      const std::string_view key = xmlAttributeView(line, "k");
      if (!key.empty()) {
        mWay.tags[decodeXmlEntities(key)] = decodeXmlEntities(xmlAttributeView(line, "v"));
      }
    } else if (mWay.inside && kinds.wayEnd) {
      finishWay(mWay, mNodes, mWays);
      mWay.inside = false;
    }
  }

  std::vector<OsmWay> takeWays() { return std::move(mWays); }

 private:
  NodeTable mNodes;
  OpenWay mWay;
  std::vector<OsmWay> mWays;
};

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

std::string_view xmlAttributeView(std::string_view line, std::string_view name) {
  size_t at = 0;
  // The first occurrence of `name=`, then a quote.
  for (;;) {
    at = line.find(name, at);
    if (at == std::string_view::npos) return {};
    if (at + name.size() < line.size() && line[at + name.size()] == '=') break;
    ++at;
  }
  const size_t quoteAt = at + name.size() + 1;
  if (quoteAt >= line.size()) return {};
  const char quote = line[quoteAt];
  if (quote != '"' && quote != '\'') return {};
  const size_t close = line.find(quote, quoteAt + 1);
  if (close == std::string_view::npos) return {};
  return line.substr(quoteAt + 1, close - quoteAt - 1);
}

std::string xmlAttribute(const std::string& line, const char* name) {
  return std::string(xmlAttributeView(line, name));
}

double xmlNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != end) throwInvalidNumber(text);
  return value;
}

int64_t osmId(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  int64_t value = 0;
  const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value, 10);
  if (result.ec == std::errc::result_out_of_range) {
    throw std::out_of_range(std::string(_("Invalid XML number: ")) + std::string(text));
  }
  if (result.ec != std::errc()) throwInvalidNumber(text);
  return value;
}

std::string decodeXmlEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  static const struct {
    const char* name;
    char value;
  } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool decoded = false;
    for (const auto& entity : kNamed) {
      if (rest.substr(0, std::strlen(entity.name)) == entity.name) {
        out += entity.value;
        i += std::strlen(entity.name);
        decoded = true;
        break;
      }
    }
    if (!decoded && rest.size() > 2 && rest[0] == '#') {
      const bool hex = rest[1] == 'x' || rest[1] == 'X';
      const size_t digitsAt = hex ? 2 : 1;
      const size_t semicolon = rest.find(';');
      uint32_t codePoint = 0;
      if (semicolon != std::string_view::npos && semicolon > digitsAt && semicolon <= digitsAt + 8) {
        const auto result = std::from_chars(rest.data() + digitsAt, rest.data() + semicolon,
                                            codePoint, hex ? 16 : 10);
        const bool valid = result.ec == std::errc() && result.ptr == rest.data() + semicolon &&
                           codePoint > 0 && codePoint <= 0x10FFFF &&
                           !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid) {
          sxAppendUtf8(out, codePoint);
          i += semicolon + 1;
          decoded = true;
        }
      }
    }
    if (!decoded) out += '&';  // not an entity: kept as it stands
  }
  return out;
}

std::vector<OsmWay> readOsmMapText(std::string_view text) {
  LineHandler handle;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    handle(text.substr(0, newline));
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return handle.takeWays();
}

std::vector<OsmWay> readOsmMap(const std::string& path) {
  std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
  if (!file) throw OsmMapOpenError(path);

  LineHandler handle;
  // Lines are cut out of large blocks; a line that runs across blocks is
  // gathered in `carry`.
  constexpr size_t kBlockSize = 1 << 20;
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  std::string carry;
  size_t got;
  while ((got = fread(block.get(), 1, kBlockSize, file.get())) > 0) {
    const char* p = block.get();
    const char* end = p + got;
    while (p < end) {
      const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!newline) {
        carry.append(p, end);
        break;
      }
      if (carry.empty()) {
        handle(std::string_view(p, newline - p));
      } else {
        carry.append(p, newline);
        handle(carry);
        carry.clear();
      }
      p = newline + 1;
    }
  }
  if (ferror(file.get())) throw std::runtime_error(std::strerror(errno));
  if (!carry.empty()) handle(carry);
  return handle.takeWays();
}
