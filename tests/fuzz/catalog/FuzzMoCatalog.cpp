// libFuzzer target for the .mo catalog reader.
//
//   build/fuzz/tests/fuzz/catalog/fuzz_mo_catalog -dict=tests/fuzz/catalog/mo.dict \
//       corpus-catalog tests/fuzz/catalog/seeds
//
// Besides memory errors (AddressSanitizer, UndefinedBehaviorSanitizer) it
// checks what an accepted catalog may hold: no empty ids or translations
// and no NUL bytes, since lookups use C strings. Every 64th accepted input
// is also registered and looked up through the public interface.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Translation.h"

namespace {
void check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SxCatalogTable table;
  const bool parsed = sxTrParseMo(data, size, table);
  if (!parsed) {
    check(table.empty());
    return 0;
  }
  for (const auto& [id, text] : table) {
    check(!id.empty() && !text.empty());
    check(std::memchr(id.data(), 0, id.size()) == nullptr);
    check(std::memchr(text.data(), 0, text.size()) == nullptr);
  }
  static unsigned accepted = 0;
  if (++accepted % 64 == 0 && !table.empty()) {
    // Registered catalogs live for the whole process, so only a sample is
    // registered, under a language that is then looked up.
    check(sxTrAddMoData("fuzz", "xx", data, size));
    sxTrSetLanguage("xx");
    const auto& [id, text] = *table.begin();
    check(std::string(sxTrD("fuzz", id.c_str())) == text);
    sxTrReset();
  }
  return 0;
}
