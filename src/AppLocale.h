// The application's translations (gettext domain "trelvano").
#pragma once

#include <libintl.h>

inline const char* _(const char* text) { return dgettext("trelvano", text); }
