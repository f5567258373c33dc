// GuiTranslation: the toolkit's own texts ("OK", "Cancel", the file
// dialog's messages) in the text domain "sorvexgui".
//
// The German catalog is built into the program and registered before main
// runs; the language follows the environment unless GuiSetLanguage sets it.
#pragma once

#include <cstddef>
#include <string>

// One built-in catalog: a language code and the bytes of its .mo image.
struct GuiEmbeddedCatalog {
  const char* language;  // null ends the table
  const unsigned char* data;
  size_t size;
};

// The built-in catalogs, ended by an entry whose language is null.
extern const GuiEmbeddedCatalog gGuiEmbeddedCatalogs[];

extern const char kGuiTextDomain[];  // "sorvexgui"

// The toolkit's translation of msg, or msg itself.
const char* GuiTr(const char* msg);
void GuiSetLanguage(const std::string& language);
// Registers every built-in catalog (done once before main; again after
// sxTrReset).
void GuiRegisterEmbeddedCatalogs();
