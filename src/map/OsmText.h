// Texts of OpenStreetMap files as the program keeps them: entities decoded
// and every byte sequence that is not valid UTF-8, and every character XML
// does not allow, replaced by U+FFFD, so that a name from any file can be
// measured and drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

// Whether XML allows the character: tab, line feed, carriage return,
// U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF.
bool isXmlCharacter(uint32_t codePoint);

// The text with invalid UTF-8 (stray or missing continuation bytes,
// overlong forms, encoded surrogates, values above U+10FFFF) and characters
// XML does not allow replaced by U+FFFD: each maximal invalid sequence
// gives one U+FFFD.
std::string repairXmlText(std::string_view text);
// Whether repairXmlText would leave the text as it is.
bool isCleanXmlText(std::string_view text);

// Attribute text as the program keeps it: the predefined entities and
// character references decoded (references to characters XML does not
// allow give U+FFFD; anything else after '&' stays as it stands), then
// repaired as above.
std::string decodeXmlText(std::string_view text);
