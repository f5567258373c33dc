// Builds gettext .mo images in memory, in either byte order, so that tests
// can feed the catalog reader well-formed and deliberately broken catalogs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MoBuilder {
  std::vector<std::pair<std::string, std::string>> entries;  // in table order
  bool bigEndian = false;
  uint32_t revision = 0;

  static constexpr size_t kHeaderSize = 28;

  MoBuilder& add(const std::string& id, const std::string& str) {
    entries.emplace_back(id, str);
    return *this;
  }
  MoBuilder& header(const std::string& text) { return add("", text); }
  MoBuilder& utf8Header() {
    return header("Project-Id-Version: test\nContent-Type: text/plain; charset=UTF-8\n");
  }

  // Offset of the msgid table (right after the fixed header) and of the
  // msgstr table (after the msgid table).
  size_t idTableOffset() const { return kHeaderSize; }
  size_t strTableOffset() const { return kHeaderSize + entries.size() * 8; }

  std::string build() const {
    const uint32_t n = uint32_t(entries.size());
    const size_t idTable = idTableOffset();
    const size_t strTable = strTableOffset();
    size_t cursor = strTable + n * 8;
    std::string out(cursor, '\0');
    put(out, 0, 0x950412deu);
    put(out, 4, revision);
    put(out, 8, n);
    put(out, 12, uint32_t(idTable));
    put(out, 16, uint32_t(strTable));
    put(out, 20, 0);  // no hash table
    put(out, 24, uint32_t(cursor));
    std::vector<std::pair<size_t, size_t>> idPos, strPos;
    for (const auto& [id, str] : entries) {
      idPos.emplace_back(id.size(), out.size());
      out += id;
      out.push_back('\0');
    }
    for (const auto& [id, str] : entries) {
      strPos.emplace_back(str.size(), out.size());
      out += str;
      out.push_back('\0');
    }
    for (uint32_t i = 0; i < n; ++i) {
      put(out, idTable + i * 8, uint32_t(idPos[i].first));
      put(out, idTable + i * 8 + 4, uint32_t(idPos[i].second));
      put(out, strTable + i * 8, uint32_t(strPos[i].first));
      put(out, strTable + i * 8 + 4, uint32_t(strPos[i].second));
    }
    return out;
  }

  // Writes a 32-bit word in this builder's byte order.
  void put(std::string& out, size_t offset, uint32_t value) const {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out[offset + size_t(i)] = char((value >> shift) & 0xff);
    }
  }
};
