// The text control's UTF-8 helpers: decoding, counting and index-to-offset
// over well-formed and malformed input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTextCtrl.h"

namespace {

// Checks the text control's UTF-8 helpers against one table of byte sequences, where each case
// lists the code point and length that successive reads must return. The table test walks a case
// read by read and records where each read starts. The code point count must then equal the number
// of steps, and each recorded start is the expected byte offset for that character index. Separate
// tests cover empty input, a caller's length limit inside a longer buffer, and the bounds of
// pointInRect.
struct Step {
  uint64 cp;
  int length;
};

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<Step> steps;  // what successive reads return
};

// Expected for each byte that does not begin a well-formed sequence; the case tables then consume
// that byte alone, with length one.
constexpr uint64 R = 0xFFFD;

// Keeps embedded NUL bytes, where a plain literal would end at the first one.
std::string B(const char* s, size_t n) { return std::string(s, n); }

// The step lengths in each case must add up to its byte count. MixedValidAndInvalid, for example,
// reads 2, 1 and 3 bytes, so its reads start at offsets 0, 2 and 3 and the walk ends at byte 6.
const Utf8Case kCases[] = {
    {"Ascii", "Az", {{'A', 1}, {'z', 1}}},
    {"EmbeddedNul", B("a\0b", 3), {{'a', 1}, {0, 1}, {'b', 1}}},
    {"TwoByteUmlaut", "\xC3\xA4", {{0xE4, 2}}},
    {"SmallestTwoByte", "\xC2\x80", {{0x80, 2}}},
    {"ThreeByteEuro", "\xE2\x82\xAC", {{0x20AC, 3}}},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", {{0xD7FF, 3}}},
    {"FourByteEmoji", "\xF0\x9F\x98\x80", {{0x1F600, 4}}},
    {"LargestCodePoint", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
    {"TruncatedTwoByte", "\xC3", {{R, 1}}},
    {"TruncatedThreeByte", "\xE2\x82", {{R, 1}, {R, 1}}},
    {"TruncatedFourByte", "\xF0\x9F\x98", {{R, 1}, {R, 1}, {R, 1}}},
    {"TruncatedBeforeAscii", "\xE2\x82z", {{R, 1}, {R, 1}, {'z', 1}}},
    {"WrongContinuation", "\xC3(", {{R, 1}, {'(', 1}}},
    {"OverlongNul", "\xC0\x80", {{R, 1}, {R, 1}}},
    {"OverlongSlash", "\xC0\xAF", {{R, 1}, {R, 1}}},
    {"OverlongThreeByte", "\xE0\x80\xAF", {{R, 1}, {R, 1}, {R, 1}}},
    {"OverlongLineFeed", "\xF0\x80\x80\x8A", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
    {"HighSurrogate", "\xED\xA0\x80", {{R, 1}, {R, 1}, {R, 1}}},
    {"LowSurrogate", "\xED\xBF\xBF", {{R, 1}, {R, 1}, {R, 1}}},
    {"AboveUnicode", "\xF4\x90\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
    {"LeadF5", "\xF5\x80\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
    {"FiveByteForm", "\xF8\x88\x80\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}, {R, 1}}},
    {"ByteFF", "\xFF" "a", {{R, 1}, {'a', 1}}},
    {"StrayContinuation", "\x80" "a\xBF", {{R, 1}, {'a', 1}, {R, 1}}},
    {"MixedValidAndInvalid", "\xC3\xA4\xC3\xE2\x82\xAC", {{0xE4, 2}, {R, 1}, {0x20AC, 3}}},
};

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, ReadsCountsAndIndexes) {
  const Utf8Case& c = GetParam();
  size_t at = 0;
  std::vector<size_t> offsets;
  for (const Step& step : c.steps) {
    ASSERT_LT(at, c.bytes.size());
    offsets.push_back(at);
    // A copy of exactly the remaining bytes: AddressSanitizer catches any
    // read past the end.
    const std::string rest = c.bytes.substr(at);
    std::vector<char> exact(rest.begin(), rest.end());
    uint64 cp = 0;
    const int n = read_utf8_char(exact.data(), exact.size(), &cp);
    EXPECT_EQ(cp, step.cp) << "at byte " << at;
    EXPECT_EQ(n, step.length) << "at byte " << at;
    // A result of zero or less still moves on by one byte, so a wrong return value cannot keep the
    // walk on the same offset.
    at += size_t(n > 0 ? n : 1);
  }
  EXPECT_EQ(at, c.bytes.size());
  EXPECT_EQ(countCodepoints(c.bytes.data(), c.bytes.size()), c.steps.size());
  for (size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_EQ(utf8_char_index_to_byte_offset(c.bytes, i), offsets[i]) << "index " << i;
  }
  // Indexes at or past the character count clamp to the byte length instead of failing.
  EXPECT_EQ(utf8_char_index_to_byte_offset(c.bytes, c.steps.size()), c.bytes.size());
  EXPECT_EQ(utf8_char_index_to_byte_offset(c.bytes, c.steps.size() + 5), c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Table, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(Utf8Test, EmptyInputGivesReplacementAndLengthZero) {
  uint64 cp = 0;
  // Empty input still writes the replacement value but returns zero, unlike a malformed byte,
  // which returns one.
  EXPECT_EQ(read_utf8_char("", 0, &cp), 0);
  EXPECT_EQ(cp, R);
  EXPECT_EQ(read_utf8_char(nullptr, 0, &cp), 0);
  EXPECT_EQ(countCodepoints("", 0), 0u);
  EXPECT_EQ(utf8_char_index_to_byte_offset("", 3), 0u);
}

TEST(Utf8Test, LengthLimitIsRespectedInsideALongerBuffer) {
  // The full sequence lies in memory, but the caller allows fewer bytes.
  const char euro[] = "\xE2\x82\xAC";
  uint64 cp = 0;
  // Only two of the three bytes are allowed, so the lead byte reads as a truncated sequence of
  // length one.
  EXPECT_EQ(read_utf8_char(euro, 2, &cp), 1);
  EXPECT_EQ(cp, R);
  EXPECT_EQ(read_utf8_char(euro, 3, &cp), 3);
  EXPECT_EQ(cp, 0x20ACu);
  EXPECT_EQ(countCodepoints(euro, 2), 2u);
}

TEST(Utf8Test, PointInRectIsHalfOpen) {
  // A 5 by 5 rect at (10, 20) holds (10, 20) and (14, 24) but not x = 15, y = 25 or x = 9.
  EXPECT_TRUE(pointInRect(10, 20, 10, 20, 5, 5));
  EXPECT_TRUE(pointInRect(14, 24, 10, 20, 5, 5));
  EXPECT_FALSE(pointInRect(15, 22, 10, 20, 5, 5));
  EXPECT_FALSE(pointInRect(12, 25, 10, 20, 5, 5));
  EXPECT_FALSE(pointInRect(9, 22, 10, 20, 5, 5));
}

}  // namespace
