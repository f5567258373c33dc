// The application's language set-up: where its catalogs are looked for, the
// German catalog the build compiles, and the embedded UI font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "AppLocale.h"
#include "EmbeddedFont.h"
#include "EnvGuard.h"
#include "GuiTranslation.h"
#include "Translation.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = TRELVANO_SOURCE_DIR;

TEST(AppLocaleTest, CandidatesBesideTheExecutableThenTheWorkingDirectory) {
  const auto list = localeDirectoryCandidates("/opt/trelvano/bin/trelvano.bin");
  const std::vector<std::string> expected{"/opt/trelvano/bin/data/locale", "/opt/trelvano/bin/locale",
                                          "data/locale",  "locale", "../share/locale",
                                          "/opt/trelvano/bin/../share/locale"};
  EXPECT_EQ(list, expected);
  const std::vector<std::string> withoutExecutable{"data/locale", "locale", "../share/locale"};
  EXPECT_EQ(localeDirectoryCandidates(nullptr), withoutExecutable);
  EXPECT_EQ(localeDirectoryCandidates(""), withoutExecutable);
}

TEST(AppLocaleTest, RelativeExecutablePathIsMadeAbsolute) {
  const auto list = localeDirectoryCandidates("bin/trelvano.bin");
  EXPECT_EQ(list.front(), (fs::current_path() / "bin" / "data" / "locale").string());
}

// Runs with the source tree as working directory, as the program does once
// it has found its data directory.
class AppCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(kSource);
    previousLanguage = sxTrGetLanguage();
    const char* locale = std::setlocale(LC_ALL, nullptr);
    previousLocale = locale ? locale : "C";
  }
  void TearDown() override {
    fs::current_path(previous);
    sxTrSetLanguage(previousLanguage);
    std::setlocale(LC_ALL, previousLocale.c_str());
  }
  fs::path previous;
  std::string previousLanguage;
  std::string previousLocale;
  EnvGuard env;
};

TEST_F(AppCatalogTest, GermanTextsAfterInitializeLocale) {
  env.clearLanguage().set("LANG", "en_US.UTF-8").set("LANGUAGE", "de");
  // An executable elsewhere: the working directory's data/locale is used.
  const std::string bound = initializeLocale("/nonexistent/trelvano.bin");
  EXPECT_EQ(bound, "data/locale");
  EXPECT_STREQ(_("Open GPX"), "GPX \xC3\xB6" "ffnen");
  EXPECT_STREQ(_("Could not create the OSM map.\n\n"), "Die OSM-Karte konnte nicht erstellt werden.\n\n");
  EXPECT_STREQ(_("Not a message of Trelvano"), "Not a message of Trelvano");
}

TEST_F(AppCatalogTest, EnglishWithoutALanguageList) {
  env.clearLanguage().set("LC_ALL", "C.UTF-8");
  initializeLocale(nullptr);
  EXPECT_STREQ(_("Open GPX"), "Open GPX");
}

// The application's texts and the toolkit's follow one decision, taken
// from the environment alone: neither depends on which locales the machine
// has installed (de_AT and de_CH are not installed here; en_US need not be).
struct LanguageCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> environment;
  bool german;
};
std::ostream& operator<<(std::ostream& out, const LanguageCase& c) { return out << c.name; }

class AppLanguage : public AppCatalogTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(AppLanguage, ApplicationAndToolkitTextsAgree) {
  const LanguageCase& c = GetParam();
  env.clearLanguage();
  for (const auto& [name, value] : c.environment) env.set(name, value);
  initializeLocale(nullptr);
  EXPECT_STREQ(_("Open GPX"), c.german ? "GPX \xC3\xB6" "ffnen" : "Open GPX");
  EXPECT_STREQ(GuiTr("Cancel"), c.german ? "Abbrechen" : "Cancel");
  EXPECT_STREQ(GuiTr("Open"), c.german ? "\xC3\x96" "ffnen" : "Open");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppLanguage,
    ::testing::Values(
        LanguageCase{"AustrianGermanFallsBackToGerman", {{"LANG", "de_AT.UTF-8"}}, true},
        LanguageCase{"LanguageListAfterARealLocale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}}, true},
        LanguageCase{"MessagesCategoryBeforeLang", {{"LC_MESSAGES", "de_CH.UTF-8"}, {"LANG", "en_US.UTF-8"}}, true},
        LanguageCase{"LcAllBeforeEverything", {{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, false},
        LanguageCase{"CLocaleIgnoresTheLanguageList", {{"LANG", "C"}, {"LANGUAGE", "de"}}, false},
        LanguageCase{"CUtf8IgnoresTheLanguageListToo", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}}, false},
        LanguageCase{"NothingSetIsEnglish", {}, false}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// German texts do not bring German numbers: the program's formats keep the
// decimal point.
TEST_F(AppCatalogTest, NumbersKeepTheDecimalPointInGerman) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup-deps)";
  }
  std::setlocale(LC_ALL, "C");
  env.clearLanguage().set("LANG", "de_DE.UTF-8");
  initializeLocale(nullptr);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
  EXPECT_STREQ(_("Open GPX"), "GPX \xC3\xB6" "ffnen");
}

// Every message of po/de.po is in the compiled catalog with a translation:
// msgfmt leaves out untranslated and fuzzy entries, so a count that differs
// means a text would show up in English.
TEST_F(AppCatalogTest, EveryApplicationTextHasAGermanTranslation) {
  std::ifstream po("po/de.po");
  ASSERT_TRUE(po) << "po/de.po";
  const std::string text((std::istreambuf_iterator<char>(po)), std::istreambuf_iterator<char>());
  const std::regex msgid("(^|\n)msgid \"");
  const auto ids = std::distance(std::sregex_iterator(text.begin(), text.end(), msgid), std::sregex_iterator());
  EXPECT_EQ(text.find("#, fuzzy"), std::string::npos);

  SxCatalogTable table;
  std::ifstream mo("data/locale/de/LC_MESSAGES/trelvano.mo", std::ios::binary);
  ASSERT_TRUE(mo) << "the build compiles po/de.po";
  const std::string bytes((std::istreambuf_iterator<char>(mo)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(sxTrParseMo(bytes.data(), bytes.size(), table));
  EXPECT_EQ(long(table.size()), long(ids) - 1) << "all but the header";
  for (const char* required : {"Open GPX", "Fit window to screen", "No OSM map loaded", "Zoom: ",
                               "Invalid OSM map: ", "Building / parking", "A-B analyses"}) {
    EXPECT_EQ(table.count(required), 1u) << required;
  }
}

TEST(EmbeddedFontTest, TheUiFontIsLinkedIn) {
  ASSERT_EQ(embeddedFontSize(), 65932u);
  std::ifstream file(kSource + "/data/fonts/Vera.ttf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), embeddedFontSize());
  EXPECT_EQ(0, std::memcmp(bytes.data(), embeddedFontData(), bytes.size()));
}

}  // namespace
