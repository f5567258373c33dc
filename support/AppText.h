// The application's translation function.
//
// Trelvano's own texts go through _, which is gettext in the text domain
// "trelvano". Every library of the application uses it; the language set-up
// that binds the domain lives in the application layer (AppLocale.h).
#pragma once

#include <libintl.h>

extern const char kAppTextDomain[];  // "trelvano"

// The application's translation of a message, or the message itself.
inline const char* _(const char* message) { return gettext(message); }
