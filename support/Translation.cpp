// Message catalogs of the support library: .mo reader, registry, lookup.
#include "Translation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Catalog {
  // Owned through State::catalogs; the registry holds only raw pointers to it.
  SxCatalogTable table;
};

struct State {
  std::mutex mutex;
  std::string language;
  bool languageSet = false;
  std::string defaultDomain;
  // Owns every parsed catalog; entries are appended and never removed, so the table pointers in
  // the registry and the translations handed out stay valid.
  std::vector<std::unique_ptr<Catalog>> catalogs;
  // Key is (domain, normalised language); the vector keeps registration order, and lookup walks it
  // newest first.
  std::map<std::pair<std::string, std::string>, std::vector<const Catalog*>> registry;
};

// Created on first use and never destroyed: translations handed out point
// into its catalogs, and callers may look texts up during static teardown.
State& state() {
  static State* s = new State;
  return *s;
}

// ASCII-only helpers, unaffected by the C++ or C locale, as tolower and toupper would be.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A variable set to the empty string counts as unset, so the search goes on to the next one.
const char* nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

// Bounds-checked view of a .mo image in the byte order fixed by its magic.
class MoImage {
 public:
  MoImage(const unsigned char* data, size_t size) : mData(data), mSize(size) {}

  bool readMagic() {
    if (mSize < 4) return false;
    // The first four bytes are always read little-endian; the magic then matches as written or
    // byte-swapped, and that choice fixes the order of every later word.
    const uint32_t le = uint32_t(mData[0]) | uint32_t(mData[1]) << 8 | uint32_t(mData[2]) << 16 |
                        uint32_t(mData[3]) << 24;
    if (le == 0x950412deu) {
      mBigEndian = false;
      return true;
    }
    if (le == 0xde120495u) {
      mBigEndian = true;
      return true;
    }
    return false;
  }

  // The 32-bit word at `offset`; false when it does not lie inside the image.
  bool word(uint64_t offset, uint32_t& out) const {
    // Testing offset > mSize first keeps mSize - offset from wrapping around.
    if (offset > mSize || mSize - offset < 4) return false;
    const unsigned char* p = mData + offset;
    out = mBigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                     : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    return true;
  }

  bool range(uint64_t offset, uint64_t length) const {
    return offset <= mSize && length <= mSize - offset;
  }

  // String i of the table at `table`: a (length, offset) pair.
  bool string(uint32_t table, uint32_t i, std::string& out) const {
    uint32_t length = 0, offset = 0;
    // Widened to 64 bits so table + i * 8 cannot wrap for huge header values; word() then rejects
    // the entry.
    const uint64_t entry = uint64_t(table) + uint64_t(i) * 8;
    if (!word(entry, length) || !word(entry + 4, offset)) return false;
    if (!range(offset, length)) return false;
    out.assign(reinterpret_cast<const char*>(mData) + offset, length);
    return true;
  }

 private:
  const unsigned char* mData;
  size_t mSize;
  bool mBigEndian = false;
};

// Only UTF-8 catalogs are usable: the toolkit draws UTF-8 text as it is.
bool headerCharsetAcceptable(const std::string& header) {
  static const char kKey[] = "charset=";
  const size_t at = header.find(kKey);
  // A header without a charset is accepted; the value ends at a blank, a newline or ';' and is
  // compared case-insensitively, so "UTF-8" passes.
  if (at == std::string::npos) return true;
  const size_t begin = at + sizeof(kKey) - 1;
  const size_t end = header.find_first_of(" \n;", begin);
  std::string charset = header.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  for (char& c : charset) c = asciiLower(c);
  return charset == "utf-8" || charset == "utf8";
}

const char* lookupLocked(State& s, const std::string& domain, const std::string& language,
                         const char* msgid) {
  const auto found = s.registry.find({domain, language});
  if (found == s.registry.end()) return nullptr;
  const auto& list = found->second;
  // Newest catalog first: a catalog added later overrides earlier ones for the same domain and
  // language.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const auto hit = (*it)->table.find(msgid);
    if (hit != (*it)->table.end()) return hit->second.c_str();
  }
  return nullptr;
}

// Caller holds the mutex. languageSet tells "not yet chosen" apart from "chosen as empty", which
// means no translation and must not be re-read from the environment.
void fixLanguageLocked(State& s) {
  if (!s.languageSet) {
    s.language = sxTrSystemLanguage();
    s.languageSet = true;
  }
}

}  // namespace

std::string sxTrNormalizeLanguage(const std::string& text) {
  // The codeset and modifier are cut off: "de_DE.UTF-8@euro" becomes "de_DE", and "C.UTF-8"
  // becomes "C", which gives the empty string.
  std::string lang = text.substr(0, text.find_first_of(".@"));
  if (lang.empty() || lang == "C" || lang == "POSIX") return std::string();
  bool region = false;
  for (char& c : lang) {
    if (c == '-') c = '_';
    // Every letter after the first '_' is upper-cased: "en-gb" becomes "en_GB"; digits and other
    // characters stay.
    if (c == '_') {
      region = true;
      continue;
    }
    if (isAsciiLetter(c)) c = region ? asciiUpper(c) : asciiLower(c);
  }
  return lang;
}

std::string sxTrSystemLanguage() {
  const char* locale = nullptr;
  // The first non-empty one of LC_ALL, LC_MESSAGES and LANG, in that order, decides.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if ((locale = nonEmptyEnv(name))) break;
  }
  const std::string fromLocale = locale ? sxTrNormalizeLanguage(locale) : std::string();
  // The C locale means "untranslated" even when LANGUAGE lists languages,
  // as in the system library's gettext.
  if (fromLocale.empty()) return std::string();
  if (const char* languages = nonEmptyEnv("LANGUAGE")) {
    // Only the first entry of LANGUAGE is used: "fr:de" gives "fr"; if it normalises to empty, the
    // locale's language is kept.
    const std::string first(languages, std::strcspn(languages, ":"));
    std::string fromList = sxTrNormalizeLanguage(first);
    if (!fromList.empty()) return fromList;
  }
  return fromLocale;
}

void sxTrSetLanguage(const std::string& lang) {
  State& s = state();
  // Normalised before locking; an empty result switches translation off, and the environment is
  // not consulted again.
  const std::string normalized = sxTrNormalizeLanguage(lang);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.language = normalized;
  s.languageSet = true;
}

std::string sxTrGetLanguage() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  fixLanguageLocked(s);
  return s.language;
}

void sxTrSetDefaultDomain(const std::string& domain) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.defaultDomain = domain;
}

void sxTrReset() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.language.clear();
  s.languageSet = false;
  s.defaultDomain.clear();
  // s.catalogs is left alone, so pointers already returned by sxTrD still point into live tables.
  s.registry.clear();
}

bool sxTrParseMo(const void* data, size_t size, SxCatalogTable& out) {
  // out is emptied first and assigned only at the end, so every early false leaves it empty.
  out.clear();
  if (!data) return false;
  MoImage mo(static_cast<const unsigned char*>(data), size);
  if (!mo.readMagic()) return false;
  uint32_t revision = 0, count = 0, idTable = 0, strTable = 0, hashSize = 0, hashOffset = 0;
  if (!mo.word(4, revision) || !mo.word(8, count) || !mo.word(12, idTable) ||
      !mo.word(16, strTable) || !mo.word(20, hashSize) || !mo.word(24, hashOffset)) {
    return false;
  }
  // Only the major revision, the upper 16 bits, must be 0; any minor revision is accepted.
  if ((revision >> 16) != 0) return false;
  // Both tables must hold count 8-byte entries before any string is read.
  if (!mo.range(idTable, uint64_t(count) * 8) || !mo.range(strTable, uint64_t(count) * 8)) {
    return false;
  }

  SxCatalogTable table;
  std::string id, str;
  for (uint32_t i = 0; i < count; ++i) {
    if (!mo.string(idTable, i, id) || !mo.string(strTable, i, str)) return false;
    // The entry with the empty msgid is the header: it is checked for a UTF-8 charset and not
    // stored.
    if (id.empty()) {
      if (!headerCharsetAcceptable(str)) return false;
      continue;
    }
    // Plural entries hold "singular\0plural"; only the singular is used.
    id.resize(std::strlen(id.c_str()));
    // The translation is likewise cut at its first NUL, keeping the singular form of a plural
    // entry.
    str.resize(std::strlen(str.c_str()));
    // An id that begins with NUL can never be asked for; an empty
    // translation means "not translated".
    if (id.empty() || str.empty()) continue;
    // A repeated msgid keeps the later translation.
    table[id] = str;
  }
  out = std::move(table);
  return true;
}

bool sxTrAddMoData(const std::string& domain, const std::string& language, const void* data,
                   size_t size) {
  auto catalog = std::make_unique<Catalog>();
  // Parsing happens before the lock is taken, so the lock is held only while registering.
  if (!sxTrParseMo(data, size, catalog->table)) return false;
  // The language is normalised like sxTrSetLanguage's, so "de-de" registers under "de_DE" and is
  // found by lookups.
  const std::string lang = sxTrNormalizeLanguage(language);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.registry[{domain, lang}].push_back(catalog.get());
  s.catalogs.push_back(std::move(catalog));
  return true;
}

bool sxTrAddMoFile(const std::string& domain, const std::string& language,
                   const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return sxTrAddMoData(domain, language, bytes.data(), bytes.size());
}

bool sxTrLoadDir(const std::string& domain, const std::string& dir) {
  const std::string language = sxTrGetLanguage();
  if (language.empty()) return false;
  const std::string shortCode = language.substr(0, language.find('_'));
  std::vector<std::string> codes{shortCode};
  // For "de_DE" both "de" and "de_DE" are tried, each registered under its own code; sxTrD looks
  // in the full code before the short one.
  if (language != shortCode) codes.push_back(language);
  bool loaded = false;
  for (const std::string& code : codes) {
    const std::string path = dir + "/" + code + "/LC_MESSAGES/" + domain + ".mo";
    if (sxTrAddMoFile(domain, code, path)) loaded = true;
  }
  return loaded;
}

const char* sxTrD(const char* domain, const char* msgid) {
  // A null or empty msgid, or a null domain, comes back unchanged without taking the lock.
  if (!msgid || !*msgid || !domain) return msgid;
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  fixLanguageLocked(s);
  if (s.language.empty()) return msgid;
  if (const char* hit = lookupLocked(s, domain, s.language, msgid)) return hit;
  // Falls back to the language part alone: with "pt_BR", a miss is retried under "pt".
  const size_t underscore = s.language.find('_');
  if (underscore != std::string::npos) {
    if (const char* hit = lookupLocked(s, domain, s.language.substr(0, underscore), msgid)) {
      return hit;
    }
  }
  return msgid;
}

const char* sxTr(const char* msgid) {
  std::string domain;
  {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the domain is copied under the lock; sxTrD takes the same non-recursive mutex, so it
    // must be released before that call.
    domain = s.defaultDomain;
  }
  return sxTrD(domain.c_str(), msgid);
}
