// The application's language set-up.
//
// Trelvano's own texts go through _ (AppText.h): the support library's
// catalogs in the text domain "trelvano", in the same language as the
// toolkit's texts. Catalogs follow the standard layout
// <dir>/<language>/LC_MESSAGES/trelvano.mo; the German one is compiled from
// po/de.po by the build into data/locale.
#pragma once

#include <string>
#include <vector>

#include "AppText.h"

// The directories initializeLocale tries, in order: beside the executable
// (data/locale, locale), then data/locale, locale and ../share/locale under
// the working directory, then the executable's ../share/locale. Without an
// executable path only the working-directory entries remain.
std::vector<std::string> localeDirectoryCandidates(const char* executablePath);

// Takes the language from the environment for every text (LC_ALL,
// LC_MESSAGES, LANG, then LANGUAGE unless the locale is C or POSIX; de_AT
// falls back to de) and loads the "trelvano" catalogs of that language from
// the first candidate directory that exists. Numbers keep the C formats.
// Returns the directory, empty when none exists.
std::string initializeLocale(const char* executablePath);
