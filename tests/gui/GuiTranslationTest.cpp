// The toolkit's own texts: the German catalog built into the program and
// registered before main, and the language chosen from the environment.
#include <gtest/gtest.h>

#include <string>

#include "EnvGuard.h"
#include "GuiTranslation.h"
#include "Translation.h"

namespace {

// TearDown resets the translation state and registers the embedded catalogs again, so the next
// test finds them as they were before main.
class GuiTrTest : public ::testing::Test {
 protected:
  void TearDown() override {
    sxTrReset();
    GuiRegisterEmbeddedCatalogs();
  }
  EnvGuard env;
};

TEST_F(GuiTrTest, EmbeddedCatalogIsRegisteredBeforeMain) {
  // No registration call in this test: the catalog must already be there.
  GuiSetLanguage("de");
  // GuiSetLanguage("de") alone is enough here because the catalog was already registered.
  EXPECT_STREQ(GuiTr("Cancel"), "Abbrechen");
  EXPECT_STREQ(GuiTr("Open"), "\xC3\x96" "ffnen");
  EXPECT_STREQ(GuiTr("The file already exists. Click \"Save\" again to overwrite it."),
               "Datei existiert bereits - nochmal auf \"Speichern\" klicken zum \xC3\x9c" "berschreiben.");
  // An id the catalog lacks comes back unchanged.
  EXPECT_STREQ(GuiTr("Not in the catalog"), "Not in the catalog");
}

// Entry 0 must be the German catalog, and entry 1 with a null language ends the table.
TEST_F(GuiTrTest, EmbeddedTableHoldsTheGermanCatalogAndEnds) {
  ASSERT_NE(gGuiEmbeddedCatalogs[0].language, nullptr);
  EXPECT_STREQ(gGuiEmbeddedCatalogs[0].language, "de");
  EXPECT_EQ(gGuiEmbeddedCatalogs[1].language, nullptr);
  SxCatalogTable table;
  ASSERT_TRUE(sxTrParseMo(gGuiEmbeddedCatalogs[0].data, gGuiEmbeddedCatalogs[0].size, table));
  // Fifteen entries, each with a non-empty translation, as the loop below checks.
  EXPECT_EQ(table.size(), 15u) << "every toolkit text has its German form";
  EXPECT_EQ(table["All files"], "Alle Dateien");
  for (const auto& [id, text] : table) EXPECT_FALSE(text.empty()) << id;
}

TEST_F(GuiTrTest, GermanLocaleFallsBackFromRegionToLanguage) {
  // Each environment test resets and registers again, so the language is chosen afresh from the
  // new variables. Here de_DE.UTF-8 falls back to de.
  env.clearLanguage().set("LANG", "de_DE.UTF-8");
  sxTrReset();
  GuiRegisterEmbeddedCatalogs();
  EXPECT_STREQ(GuiTr("Cancel"), "Abbrechen");
}

TEST_F(GuiTrTest, CLocaleIgnoresLanguageList) {
  // With LANG=C the text stays untranslated even though LANGUAGE names de.
  env.clearLanguage().set("LANG", "C").set("LANGUAGE", "de");
  sxTrReset();
  GuiRegisterEmbeddedCatalogs();
  EXPECT_STREQ(GuiTr("Cancel"), "Cancel");
}

TEST_F(GuiTrTest, LanguageListWinsOverTheLocale) {
  // The first entry of LANGUAGE, de, wins over LC_ALL's fr_FR.
  env.clearLanguage().set("LC_ALL", "fr_FR").set("LANGUAGE", "de:fr");
  sxTrReset();
  GuiRegisterEmbeddedCatalogs();
  EXPECT_EQ(sxTrGetLanguage(), "de");
  EXPECT_STREQ(GuiTr("Yes"), "Ja");
}

TEST_F(GuiTrTest, ExplicitLanguageOverridesTheEnvironment) {
  env.clearLanguage().set("LANG", "de_DE.UTF-8");
  sxTrReset();
  GuiRegisterEmbeddedCatalogs();
  // Set after registration, this choice wins over the German locale in the environment.
  GuiSetLanguage("en");
  EXPECT_STREQ(GuiTr("Cancel"), "Cancel");
}

}  // namespace
