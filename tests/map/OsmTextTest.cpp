// Names and values that are not valid UTF-8, or hold characters XML does
// not allow, are kept with U+FFFD in their place.
#include <gtest/gtest.h>

#include <string>

#include "OsmMapReader.h"
#include "OsmText.h"

namespace {

// U+FFFD, the replacement character, encoded in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

}  // namespace

// Each byte that cannot start or continue a valid sequence gets its own U+FFFD: the overlong
// \xC0\xAF yields two, while a truncated sequence such as \xE2\x80 yields only one.
TEST(OsmText, InvalidBytesBecomeTheReplacementCharacter) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"plain ASCII", "Hauptstra\xC3\x9F" "e", "Hauptstra\xC3\x9F" "e"},
      {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"tab, line feed, carriage return", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"Latin-1 byte", "Stra\xDF" "e", "Stra" + kFffd + "e"},
      {"stray continuation byte", "a\x80" "b", "a" + kFffd + "b"},
      {"lead byte without continuation", "a\xC3", "a" + kFffd},
      {"truncated three-byte sequence", "a\xE2\x80" "b", "a" + kFffd + "b"},
      {"overlong slash", "\xC0\xAF", kFffd + kFffd},
      {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"byte 0xFF", "x\xFFy", "x" + kFffd + "y"},
      {"raw U+FFFE", "\xEF\xBF\xBE", kFffd},
      {"raw U+FFFF", "\xEF\xBF\xBF", kFffd},
      {"raw control character", std::string("a\x01z", 3), "a" + kFffd + "z"},
      {"raw NUL", std::string("a\0z", 3), "a" + kFffd + "z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repairXmlText(c.text), c.expected) << c.what;
    // The check must be true exactly when repairing leaves the text unchanged.
    EXPECT_EQ(isCleanXmlText(c.text), c.text == c.expected) << c.what;
  }
}

TEST(OsmText, ReaderRepairsNamesKeysAndValues) {
  const std::string text =
      "<node id='1' lat='1' lon='1'/><node id='2' lat='2' lon='2'/>"
      "<way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/>"
      "<tag k='name' v='M\xFC" "hle &#xD800;&#0;&#xFFFE;&#xFFFF;&#65;'/>"
      "<tag k='k\xFF' v='x'/></way>";
  const std::vector<OsmWay> ways = readOsmMapText(text);
  ASSERT_EQ(ways.size(), 1u);
  // Numeric character references are repaired too: &#xD800;, &#0;, &#xFFFE; and &#xFFFF; each
  // become one U+FFFD while &#65; stays A, and the Latin-1 byte \xFC is replaced; the bad key
  // k\xFF does not cost the way.
  EXPECT_EQ(ways[0].name, "M" + kFffd + "hle " + kFffd + kFffd + kFffd + kFffd + "A");
}
