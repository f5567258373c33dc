// Translation: the support library's own message catalogs.
//
// Binary gettext catalogs (.mo) are parsed into in-memory tables, registered
// per text domain and language, and looked up under one process-wide lock.
// The language comes from the environment (LC_ALL, LC_MESSAGES, LANG and
// LANGUAGE) unless it is set explicitly. Parsed catalogs are never freed, so
// a translation returned by sxTrD stays valid for the life of the process.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

// One parsed catalog: msgid -> translation, singular forms only.
using SxCatalogTable = std::unordered_map<std::string, std::string>;

// Sets the language (normalised: "de-de.UTF-8" becomes "de_DE").
void sxTrSetLanguage(const std::string& lang);
// The current language; on first use it is taken from the environment.
// Empty means no translation.
std::string sxTrGetLanguage();
// The language the environment asks for, normalised; empty for C/POSIX.
std::string sxTrSystemLanguage();
// Normalises a locale name: codeset and modifier go, "-" becomes "_", the
// language part is lower case and the region upper case; "C" and "POSIX"
// give the empty string.
std::string sxTrNormalizeLanguage(const std::string& text);

void sxTrSetDefaultDomain(const std::string& domain);
// Forgets language, default domain and every registration. Catalogs already
// handed out stay valid.
void sxTrReset();

// Reads a .mo image into `out` without registering it. False (and `out`
// left empty) for anything that is not a well-formed UTF-8 catalog.
bool sxTrParseMo(const void* data, size_t size, SxCatalogTable& out);
// Parses and registers a catalog for (domain, language). Nothing is
// registered when the data does not parse.
bool sxTrAddMoData(const std::string& domain, const std::string& language, const void* data,
                   size_t size);
bool sxTrAddMoFile(const std::string& domain, const std::string& language,
                   const std::string& path);
// Loads dir/<lang>/LC_MESSAGES/<domain>.mo for the short language code and
// then for the full one; true when at least one was loaded.
bool sxTrLoadDir(const std::string& domain, const std::string& dir);

// The translation of msgid in domain, or msgid itself.
const char* sxTrD(const char* domain, const char* msgid);
// sxTrD in the default domain.
const char* sxTr(const char* msgid);
