// The user-interface font (Bitstream Vera Sans, data/fonts/Vera.ttf),
// linked into the program by the build.
#pragma once

#include <cstddef>

extern "C" const unsigned char _binary_Vera_ttf_start[];
extern "C" const unsigned char _binary_Vera_ttf_end[];

inline const unsigned char* embeddedFontData() { return _binary_Vera_ttf_start; }
inline size_t embeddedFontSize() { return size_t(_binary_Vera_ttf_end - _binary_Vera_ttf_start); }
