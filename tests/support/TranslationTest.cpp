// The support library's catalog system: .mo parsing, registration, lookup
// and the language taken from the environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "EnvGuard.h"
#include "MoBuilder.h"
#include "Translation.h"

namespace fs = std::filesystem;

namespace {

// The one domain every fixture catalog is registered under; lookups in any other domain fall
// through to the msgid.
const char kDomain[] = "testdomain";

// Fixture for catalog tests: the registry is reset around each test so no registration or fixed
// language carries over from an earlier one.
class TranslationTest : public ::testing::Test {
 protected:
  // The language variables are cleared before the reset so that a test which never sets a language
  // finds none in the environment and stays untranslated.
  void SetUp() override {
    env.clearLanguage();
    sxTrReset();
  }
  void TearDown() override { sxTrReset(); }

  // Registers a raw .mo image under kDomain; the result is false when the image is rejected, and
  // the language defaults to "de".
  bool add(const std::string& image, const std::string& lang = "de") {
    return sxTrAddMoData(kDomain, lang, image.data(), image.size());
  }
  // Copies the result into a std::string so EXPECT_EQ compares text, not pointers.
  std::string tr(const char* msgid) { return sxTrD(kDomain, msgid); }

  EnvGuard env;
};

// A UTF-8 header plus three entries; the translation of "Open" holds a two-byte UTF-8 sequence, so
// byte-exact copying of non-ASCII text is checked too.
MoBuilder germanCatalog() {
  MoBuilder mo;
  mo.utf8Header().add("Cancel", "Abbrechen").add("Open", "\xC3\x96" "ffnen").add("Yes", "Ja");
  return mo;
}

// ---------------------------------------------------------------------------
// Language names and the environment

struct NormalizeCase {
  const char* input;
  const char* expected;
};

// Lets gtest print the input of a failing case instead of raw struct bytes.
void PrintTo(const NormalizeCase& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class NormalizeLanguageTest : public ::testing::TestWithParam<NormalizeCase> {};

// Per the cases: '-' becomes '_', the language is lowercased and the region uppercased, and
// anything after '.' or '@' is dropped. "C", "POSIX", "C.UTF-8" and an empty language part all
// give "", meaning untranslated.
TEST_P(NormalizeLanguageTest, Normalizes) {
  EXPECT_EQ(sxTrNormalizeLanguage(GetParam().input), GetParam().expected)
      << "input \"" << GetParam().input << "\"";
}

INSTANTIATE_TEST_SUITE_P(Names, NormalizeLanguageTest,
                         ::testing::Values(NormalizeCase{"de-de.UTF-8", "de_DE"},
                                           NormalizeCase{"EN", "en"},
                                           NormalizeCase{"en_us.ISO-8859-1", "en_US"},
                                           NormalizeCase{"de_DE@euro", "de_DE"},
                                           NormalizeCase{"pt-br", "pt_BR"},
                                           NormalizeCase{"C", ""},
                                           NormalizeCase{"POSIX", ""},
                                           NormalizeCase{"C.UTF-8", ""},
                                           NormalizeCase{".UTF-8", ""},
                                           NormalizeCase{"", ""}));

struct EnvCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* language;
  const char* expected;
};

// Shows a null entry as unset, so it reads differently from an empty string in the output.
void PrintTo(const EnvCase& c, std::ostream* out) {
  auto show = [](const char* v) { return v ? std::string("\"") + v + "\"" : std::string("unset"); };
  *out << "LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages) << " LANG=" << show(c.lang)
       << " LANGUAGE=" << show(c.language);
}

class SystemLanguageTest : public ::testing::TestWithParam<EnvCase> {};

// A plain TEST_P has no fixture, so this test uses its own EnvGuard and sets all four variables,
// null ones included, for each case.
TEST_P(SystemLanguageTest, PicksTheLanguageTheEnvironmentAsksFor) {
  const EnvCase& c = GetParam();
  EnvGuard env;
  env.set("LC_ALL", c.lcAll).set("LC_MESSAGES", c.lcMessages).set("LANG", c.lang).set("LANGUAGE", c.language);
  EXPECT_EQ(sxTrSystemLanguage(), c.expected);
}

// The cases show the order LC_ALL, then LC_MESSAGES, then LANG, with LANGUAGE's first entry taking
// over only when that locale is set and not C or POSIX. With no locale at all LANGUAGE "de" gives
// ""; with LANGUAGE ":de" the empty first entry leaves LANG's fr_FR in charge.
INSTANTIATE_TEST_SUITE_P(
    Environment, SystemLanguageTest,
    ::testing::Values(
        EnvCase{nullptr, nullptr, "de_DE.UTF-8", nullptr, "de_DE"},
        // The C locale means untranslated; LANGUAGE is not consulted.
        EnvCase{nullptr, nullptr, "C", "de", ""},
        EnvCase{"POSIX", nullptr, "de_DE", "de", ""},
        // LANGUAGE's first entry wins over a real locale.
        EnvCase{"fr_FR", nullptr, nullptr, "de:fr", "de"},
        EnvCase{nullptr, nullptr, "fr_FR", ":de", "fr_FR"},
        // An empty variable counts as unset.
        EnvCase{"", "it_IT.UTF-8", "de_DE", nullptr, "it_IT"},
        EnvCase{nullptr, nullptr, nullptr, "de", ""},
        EnvCase{nullptr, "es_ES", "de_DE", "", "es_ES"}));

// The catalog is registered before any lookup; the first tr() then fixes de_DE from LANG. Changing
// LANG afterwards has no effect, while sxTrSetLanguage still replaces the language explicitly.
TEST_F(TranslationTest, LanguageIsFixedAtFirstUseAndIgnoresLaterEnvironmentChanges) {
  ASSERT_TRUE(add(germanCatalog().build()));
  env.set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(tr("Cancel"), "Abbrechen");
  env.set("LANG", "C");
  EXPECT_EQ(tr("Cancel"), "Abbrechen") << "the language must not follow the environment";
  EXPECT_EQ(sxTrGetLanguage(), "de_DE");
  sxTrSetLanguage("C");
  EXPECT_EQ(tr("Cancel"), "Cancel");
}

// No catalog is registered for de_AT, so lookup falls back to the "de" registration; fr_FR has
// neither a full nor a short match.
TEST_F(TranslationTest, RegionalLanguageFallsBackToTheShortCode) {
  ASSERT_TRUE(add(germanCatalog().build(), "de"));
  sxTrSetLanguage("de-AT.UTF-8");
  EXPECT_EQ(sxTrGetLanguage(), "de_AT");
  EXPECT_EQ(tr("Cancel"), "Abbrechen");
  sxTrSetLanguage("fr_FR");
  EXPECT_EQ(tr("Cancel"), "Cancel");
}

// "DE-de.utf8" is normalised to de_DE at registration, so it matches the language set afterwards.
TEST_F(TranslationTest, RegistrationLanguageIsNormalisedToo) {
  ASSERT_TRUE(add(germanCatalog().build(), "DE-de.utf8"));
  sxTrSetLanguage("de_DE");
  EXPECT_EQ(tr("Yes"), "Ja");
}

// ---------------------------------------------------------------------------
// Parsing well-formed catalogs

class ByteOrderTest : public TranslationTest, public ::testing::WithParamInterface<bool> {};

// Checks the direct parse into a table and then the same image through registration, in the byte
// order the parameter chooses.
TEST_P(ByteOrderTest, ReadsEveryEntry) {
  MoBuilder mo = germanCatalog();
  mo.bigEndian = GetParam();
  SxCatalogTable table;
  ASSERT_TRUE(sxTrParseMo(mo.build().data(), mo.build().size(), table));
  // Three, not four: the header entry is not stored in the table.
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table["Open"], "\xC3\x96" "ffnen");
  ASSERT_TRUE(add(mo.build()));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Cancel"), "Abbrechen");
}

// Names the instances by byte order instead of by parameter index.
INSTANTIATE_TEST_SUITE_P(LittleAndBigEndian, ByteOrderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "BigEndian" : "LittleEndian";
                         });

// Both strings carry plural forms separated by an embedded NUL (lengths 10 and 13 count it); only
// the part before the NUL becomes the key and the value.
TEST_F(TranslationTest, PluralEntriesUseTheSingularForms) {
  MoBuilder mo;
  mo.utf8Header().add(std::string("file\0files", 10), std::string("Datei\0Dateien", 13));
  ASSERT_TRUE(add(mo.build()));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("file"), "Datei");
}

// Neither catalog has a header. An empty msgstr is not stored, so "Open" stays as its msgid and
// the older "Speichern" still answers.
TEST_F(TranslationTest, EmptyTranslationLeavesTheTextUntranslated) {
  MoBuilder older;
  older.add("Save", "Speichern");
  MoBuilder newer;
  newer.add("Save", "").add("Open", "");
  ASSERT_TRUE(add(older.build()));
  ASSERT_TRUE(add(newer.build()));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Open"), "Open");
  EXPECT_EQ(tr("Save"), "Speichern") << "an empty entry must not hide an older translation";
}

// Catalogs are layered per language: a later registration wins entry by entry instead of replacing
// the whole set.
TEST_F(TranslationTest, LaterCatalogOverridesEarlierOne) {
  ASSERT_TRUE(add(germanCatalog().build()));
  MoBuilder patch;
  patch.add("Cancel", "Abbruch");
  ASSERT_TRUE(add(patch.build()));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Cancel"), "Abbruch");
  EXPECT_EQ(tr("Yes"), "Ja") << "entries the newer catalog lacks come from the older one";
}

// Within one image the entries are applied in order, so the second "No" replaces the first.
TEST_F(TranslationTest, LaterDuplicateInsideOneCatalogWins) {
  MoBuilder mo;
  mo.add("No", "Nee").add("No", "Nein");
  ASSERT_TRUE(add(mo.build()));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("No"), "Nein");
}

struct HeaderCase {
  const char* header;
  bool accepted;
};

// Header texts are multi-line; newlines are shown as '|' so each case prints on one line.
void PrintTo(const HeaderCase& c, std::ostream* out) {
  std::string header = c.header;
  for (char& ch : header) {
    if (ch == '\n') ch = '|';
  }
  *out << '"' << header << '"';
}

class CharsetTest : public TranslationTest, public ::testing::WithParamInterface<HeaderCase> {};

// Accepted, per the cases: the charset UTF-8 in any case, with or without the hyphen, ended by a
// newline, ';' or the end of the header, and a header with no Content-Type at all. An empty
// charset or any other charset, UTF-16 included, is rejected.
TEST_P(CharsetTest, OnlyUtf8CatalogsAreAccepted) {
  MoBuilder mo;
  mo.header(GetParam().header).add("Cancel", "Abbrechen");
  EXPECT_EQ(add(mo.build()), GetParam().accepted) << "header: " << GetParam().header;
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Cancel"), GetParam().accepted ? "Abbrechen" : "Cancel")
      << "a rejected catalog registers nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Headers, CharsetTest,
    ::testing::Values(HeaderCase{"Content-Type: text/plain; charset=UTF-8\n", true},
                      HeaderCase{"Content-Type: text/plain; charset=utf8\n", true},
                      HeaderCase{"Content-Type: text/plain; charset=Utf-8;", true},
                      HeaderCase{"Content-Type: text/plain; charset=UTF-8", true},
                      HeaderCase{"Project-Id-Version: x\n", true},
                      HeaderCase{"Content-Type: text/plain; charset=ISO-8859-1\n", false},
                      HeaderCase{"Content-Type: text/plain; charset=\n", false},
                      HeaderCase{"Content-Type: text/plain; charset=UTF-16 \n", false}));

// The .mo revision keeps the major number in its upper 16 bits: 1 is major 0, minor 1, and is
// read; 0x10000 is major 1 and is refused.
TEST_F(TranslationTest, MinorRevisionIsAcceptedMajorRevisionRejected) {
  MoBuilder mo = germanCatalog();
  mo.revision = 1;
  EXPECT_TRUE(add(mo.build()));
  mo.revision = 0x10000;
  EXPECT_FALSE(add(mo.build()));
}

// ---------------------------------------------------------------------------
// Broken catalogs: never a crash, never a partial registration

TEST_F(TranslationTest, NullOrTinyDataFails) {
  // A null pointer fails even with a non-zero length.
  SxCatalogTable table;
  EXPECT_FALSE(sxTrParseMo(nullptr, 100, table));
  EXPECT_FALSE(sxTrAddMoData(kDomain, "de", nullptr, 0));
  const unsigned char magic[] = {0xde, 0x12, 0x04, 0x95};
  // Three bytes are shorter than the magic itself; four hold the magic but none of the count and
  // table-offset fields that follow it.
  EXPECT_FALSE(sxTrAddMoData(kDomain, "de", magic, 3));
  EXPECT_FALSE(sxTrAddMoData(kDomain, "de", magic, 4)) << "magic without header fields";
}

// Runs for both byte orders because the header fields are read differently in each.
TEST_F(TranslationTest, EveryTruncationFailsAndRegistersNothing) {
  for (bool bigEndian : {false, true}) {
    MoBuilder mo = germanCatalog();
    mo.bigEndian = bigEndian;
    const std::string image = mo.build();
    // The last byte is the NUL after the last translation, which the
    // string table does not count; every shorter prefix cuts into data.
    for (size_t length = 0; length + 1 < image.size(); ++length) {
      // Lengths run from 0 up to two bytes short of the full image, so every cut, including one
      // inside the header, is tried.
      EXPECT_FALSE(sxTrAddMoData(kDomain, "de", image.data(), length))
          << "prefix of " << length << " of " << image.size() << " bytes";
    }
  }
  // After every rejected prefix nothing may be registered, so the lookup stays untranslated.
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Cancel"), "Cancel");
}

// Each case gets the builder that produced the image, for its byte order and table offsets, and
// damages the image in place.
struct Corruption {
  const char* what;
  std::function<void(const MoBuilder&, std::string&)> apply;
};

void PrintTo(const Corruption& c, std::ostream* out) { *out << c.what; }

class CorruptCatalogTest : public TranslationTest, public ::testing::WithParamInterface<Corruption> {};

// The table starts with a stale entry so the test shows that a failed parse empties it rather than
// leaving earlier content.
TEST_P(CorruptCatalogTest, IsRejectedWhole) {
  const MoBuilder mo = germanCatalog();
  std::string image = mo.build();
  GetParam().apply(mo, image);
  SxCatalogTable table;
  table["stale"] = "entry";
  EXPECT_FALSE(sxTrParseMo(image.data(), image.size(), table)) << GetParam().what;
  EXPECT_TRUE(table.empty()) << "a failed parse leaves no entries behind";
  EXPECT_FALSE(add(image));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Cancel"), "Cancel");
}

// Entry 1 is "Cancel" (entry 0 is the header).
INSTANTIATE_TEST_SUITE_P(
    Corruptions, CorruptCatalogTest,
    ::testing::Values(
        Corruption{"wrong magic", [](const MoBuilder&, std::string& s) { s[0] = 'X'; }},
        Corruption{"string count beyond the data",
                   [](const MoBuilder& m, std::string& s) { m.put(s, 8, 0xffffffffu); }},
        Corruption{"msgid table offset beyond the data",
                   [](const MoBuilder& m, std::string& s) { m.put(s, 12, uint32_t(s.size())); }},
        Corruption{"msgstr table offset beyond the data",
                   [](const MoBuilder& m, std::string& s) { m.put(s, 16, 0xfffffff8u); }},
        Corruption{"msgid offset beyond the data",
                   [](const MoBuilder& m, std::string& s) {
                     // Each table entry is a 4-byte length then a 4-byte offset; +8 skips entry 0
                     // (the header) and +4 reaches the offset of "Cancel", pointed 10 bytes past
                     // the end.
                     m.put(s, m.idTableOffset() + 8 + 4, uint32_t(s.size() + 10));
                   }},
        Corruption{"msgstr length beyond the data",
                   [](const MoBuilder& m, std::string& s) {
                     // The length field of entry 1 in the translation table is set to the whole
                     // image size, so length plus offset runs past the end.
                     m.put(s, m.strTableOffset() + 8, uint32_t(s.size()));
                   }},
        Corruption{"offset and length that wrap around 32 bits",
                   [](const MoBuilder& m, std::string& s) {
                     // Length 0x20 plus offset 0xfffffff0 is 0x1_0000_0010, which wraps to 0x10 in
                     // 32 bits and would pass a bound check done in 32-bit arithmetic.
                     m.put(s, m.idTableOffset() + 8, 0x20);
                     m.put(s, m.idTableOffset() + 8 + 4, 0xfffffff0u);
                   }}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Lookup, domains and files

TEST_F(TranslationTest, LookupEdgeCases) {
  // Null msgid gives null; the empty msgid comes back as the same pointer, so the header is never
  // served; a null domain returns the caller's pointer unchanged, and an unknown domain returns
  // the msgid text.
  ASSERT_TRUE(add(germanCatalog().build()));
  sxTrSetLanguage("de");
  EXPECT_EQ(sxTrD(kDomain, nullptr), nullptr);
  const char* empty = "";
  EXPECT_EQ(sxTrD(kDomain, empty), empty);
  const char* cancel = "Cancel";
  EXPECT_EQ(sxTrD(nullptr, cancel), cancel);
  EXPECT_STREQ(sxTrD("otherdomain", cancel), "Cancel");
}

// sxTr uses the default domain, and with none set it translates nothing even though kDomain has a
// catalog.
TEST_F(TranslationTest, DefaultDomainServesSxTr) {
  ASSERT_TRUE(add(germanCatalog().build()));
  sxTrSetLanguage("de");
  EXPECT_STREQ(sxTr("Cancel"), "Cancel") << "no default domain yet";
  sxTrSetDefaultDomain(kDomain);
  EXPECT_STREQ(sxTr("Cancel"), "Abbrechen");
}

// The string returned before the reset must still be readable afterwards, so lookup results
// outlive the registration they came from.
TEST_F(TranslationTest, TranslationsStayValidAfterReset) {
  ASSERT_TRUE(add(germanCatalog().build()));
  sxTrSetLanguage("de");
  const char* text = sxTrD(kDomain, "Cancel");
  sxTrReset();
  EXPECT_STREQ(text, "Abbrechen");
  EXPECT_STREQ(sxTrD(kDomain, "Cancel"), "Cancel") << "reset forgets the registration";
}

// Four threads each read "Yes" 2000 times while this thread registers 50 more catalogs; each
// thread counts its failures in its own slot so the counters are not shared between threads.
TEST_F(TranslationTest, ConcurrentLookupsAndRegistrations) {
  ASSERT_TRUE(add(germanCatalog().build()));
  sxTrSetLanguage("de");
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (std::string(sxTrD(kDomain, "Yes")) != "Ja") ++wrong[size_t(t)];
      }
    });
  }
  for (int i = 0; i < 50; ++i) {
    MoBuilder more;
    more.add("Extra" + std::to_string(i), "Zusatz");
    ASSERT_TRUE(add(more.build()));
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
  // The last of the concurrent registrations is visible once all of them have returned.
  EXPECT_EQ(tr("Extra49"), "Zusatz");
}

// The directory name includes the process id so test processes running side by side do not share
// it; it is removed before and after each test.
class CatalogDirTest : public TranslationTest {
 protected:
  void SetUp() override {
    TranslationTest::SetUp();
    dir = fs::temp_directory_path() / ("trelvano-catalogs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    TranslationTest::TearDown();
  }
  // Lays out a catalog as dir/<lang>/LC_MESSAGES/<domain>.mo, the tree sxTrLoadDir reads.
  void write(const std::string& lang, const MoBuilder& mo) {
    const fs::path at = dir / lang / "LC_MESSAGES";
    fs::create_directories(at);
    std::ofstream(at / (std::string(kDomain) + ".mo"), std::ios::binary) << mo.build();
  }
  fs::path dir;
};

TEST_F(CatalogDirTest, AddMoFileReadsAFileAndFailsForAMissingOne) {
  write("de", germanCatalog());
  // The missing file only makes this call fail; the valid file below still registers.
  EXPECT_FALSE(sxTrAddMoFile(kDomain, "de", (dir / "missing.mo").string()));
  EXPECT_TRUE(sxTrAddMoFile(kDomain, "de", (dir / "de/LC_MESSAGES/testdomain.mo").string()));
  sxTrSetLanguage("de");
  EXPECT_EQ(tr("Open"), "\xC3\x96" "ffnen");
}

// The short code "de" is loaded before "de_AT", so the regional catalog, registered later, wins
// for "Yes" while "de" still supplies "Cancel".
TEST_F(CatalogDirTest, LoadDirLoadsShortThenFullCode) {
  write("de", germanCatalog());
  MoBuilder austrian;
  austrian.add("Yes", "Jo");
  write("de_AT", austrian);
  sxTrSetLanguage("de_AT.UTF-8");
  EXPECT_TRUE(sxTrLoadDir(kDomain, dir.string()));
  EXPECT_EQ(tr("Yes"), "Jo") << "the regional catalog overrides";
  EXPECT_EQ(tr("Cancel"), "Abbrechen") << "the language catalog fills in";
}

// fr_FR finds neither fr_FR nor fr, and "C" means no language, so both fail; plain "de" finds its
// catalog even though there is no regional one to add.
TEST_F(CatalogDirTest, LoadDirFailsWithoutCatalogsOrLanguage) {
  write("de", germanCatalog());
  sxTrSetLanguage("fr_FR");
  EXPECT_FALSE(sxTrLoadDir(kDomain, dir.string()));
  sxTrSetLanguage("C");
  EXPECT_FALSE(sxTrLoadDir(kDomain, dir.string()));
  sxTrSetLanguage("de");
  EXPECT_TRUE(sxTrLoadDir(kDomain, dir.string())) << "a code without region loads once";
}

// ---------------------------------------------------------------------------
// Catalogs written by msgfmt (the fuzzer's seeds) and inputs the fuzzer
// found troublesome (tests/fuzz/catalog/regressions, kept forever)

std::string readFile(const fs::path& path) {
  // A missing or unreadable file yields an empty string, which the parser then rejects.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// TRELVANO_SOURCE_DIR is supplied by the build, so the seeds are found wherever the tests run
// from.
const fs::path kFuzzDir = fs::path(TRELVANO_SOURCE_DIR) / "tests/fuzz/catalog";

TEST(MsgfmtCatalogTest, BothByteOrdersGiveTheSameTable) {
  SxCatalogTable little, big;
  const std::string le = readFile(kFuzzDir / "seeds/sorvexgui-de.mo");
  const std::string be = readFile(kFuzzDir / "seeds/sorvexgui-de-big-endian.mo");
  ASSERT_TRUE(sxTrParseMo(le.data(), le.size(), little));
  ASSERT_TRUE(sxTrParseMo(be.data(), be.size(), big));
  // The seed holds 14 entries; the big-endian file must decode to an equal table, entry for entry.
  EXPECT_EQ(little.size(), 14u);
  EXPECT_EQ(little, big);
  EXPECT_EQ(big["Save"], "Speichern");
}

// One table is reused across the three parses; the first must fail on its non-UTF-8 header, the
// other two must succeed.
TEST(MsgfmtCatalogTest, SeedsParseAsExpected) {
  SxCatalogTable table;
  std::string bytes = readFile(kFuzzDir / "seeds/latin1-header.mo");
  EXPECT_FALSE(sxTrParseMo(bytes.data(), bytes.size(), table));
  bytes = readFile(kFuzzDir / "seeds/plural-no-header.mo");
  ASSERT_TRUE(sxTrParseMo(bytes.data(), bytes.size(), table));
  EXPECT_EQ(table.at("file"), "Datei");
  bytes = readFile(kFuzzDir / "seeds/trelvano-de-no-hash.mo");
  ASSERT_TRUE(sxTrParseMo(bytes.data(), bytes.size(), table));
  EXPECT_EQ(table.at("Open GPX"), "GPX \xC3\xB6" "ffnen");
}

// Every regression input must either fail with an empty table or give entries whose key and text
// are both non-empty and free of NUL bytes.
TEST(MsgfmtCatalogTest, FuzzerRegressionsNeitherCrashNorLeaveEmptyEntries) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kFuzzDir / "regressions")) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    ++files;
    const std::string bytes = readFile(entry.path());
    SxCatalogTable table;
    if (!sxTrParseMo(bytes.data(), bytes.size(), table)) {
      EXPECT_TRUE(table.empty()) << entry.path();
      continue;
    }
    for (const auto& [id, text] : table) {
      EXPECT_FALSE(id.empty() || text.empty()) << entry.path();
      EXPECT_EQ(id.find('\0'), std::string::npos) << entry.path();
    }
  }
  // Puts the number of files checked into the test report, so an empty or missing regressions
  // directory shows up there.
  RecordProperty("regression_inputs", files);
}

}  // namespace
