// The application's translation function.
//
// Trelvano's own texts go through _, which looks them up in the text domain
// "trelvano" of the support library's catalogs (Translation.h), the same
// catalogs and the same language as the widget toolkit's texts. Every
// library of the application uses it; the language set-up that loads the
// domain's catalogs lives in the application layer (AppLocale.h).
#pragma once

#include "Translation.h"

// The text domain of the application's own texts.
inline constexpr char kAppTextDomain[] = "trelvano";

// The application's translation of a message, or the message itself.
inline const char* _(const char* message) { return sxTrD(kAppTextDomain, message); }
