#include "GuiTranslation.h"

#include "Translation.h"

// The .mo image of po/de.po, compiled and embedded by the build.
extern const unsigned char mo_de[];
extern const size_t mo_de_size;

const char kGuiTextDomain[] = "sorvexgui";

const GuiEmbeddedCatalog gGuiEmbeddedCatalogs[] = {
    {"de", mo_de, mo_de_size},
    {nullptr, nullptr, 0},
};

const char* GuiTr(const char* msg) { return sxTrD(kGuiTextDomain, msg); }

void GuiSetLanguage(const std::string& language) { sxTrSetLanguage(language); }

void GuiRegisterEmbeddedCatalogs() {
  for (const GuiEmbeddedCatalog* entry = gGuiEmbeddedCatalogs; entry->language; ++entry) {
    sxTrAddMoData(kGuiTextDomain, entry->language, entry->data, entry->size);
  }
}

namespace {
// Runs before main; every program that uses GuiTr links this file.
[[maybe_unused]] const bool gEmbeddedCatalogsRegistered = (GuiRegisterEmbeddedCatalogs(), true);
}  // namespace
