// The application's language set-up.
//
// Trelvano's own texts go through _ (AppText.h), which is gettext in the text
// domain "trelvano". Catalogs follow the standard layout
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

// Sets the process locale from the environment and binds the "trelvano"
// domain (UTF-8) to the first candidate directory that exists, or to the
// system's default directory when none does. Returns the bound directory,
// empty for the default.
std::string initializeLocale(const char* executablePath);
