/*
 * Checks how SafeFileName turns a song name into a file name: letters, numbers, space, '-' and '_'
 * stay, and anything else becomes '-'. One test pins the Unicode version the expectations rest on,
 * another derives the ASCII result from utf8proc's categories, and a table of named cases covers
 * other scripts, marks, emoji and malformed UTF-8.
 */
#include "lib/platform/safe_file_name.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

namespace vorlo::platform {
namespace {

TEST(SafeFileName, ClassifiesByUnicode15) {
  // Which characters count as letters depends on this version.
  EXPECT_STREQ(utf8proc_unicode_version(), "15.0.0");
}

// Every ASCII character, against the Unicode categories themselves: only
// letters, digits, space, '-' and '_' stay.
TEST(SafeFileName, AsciiCharactersByTheirCategories) {
  constexpr std::array kLettersAndNumbers{
      UTF8PROC_CATEGORY_LU, UTF8PROC_CATEGORY_LL, UTF8PROC_CATEGORY_LT, UTF8PROC_CATEGORY_LM,
      UTF8PROC_CATEGORY_LO, UTF8PROC_CATEGORY_ND, UTF8PROC_CATEGORY_NL, UTF8PROC_CATEGORY_NO};
  std::string every;
  std::string expected;
  // Starts at 0, so the input holds a NUL in its first place; std::string carries it along, and
  // the name must not end there.
  for (int c = 0; c < 0x80; ++c) {
    every += static_cast<char>(c);
    const bool kept = c == ' ' || c == '-' || c == '_' ||
                      std::ranges::find(kLettersAndNumbers, utf8proc_category(c)) !=
                          kLettersAndNumbers.end();
    expected += kept ? static_cast<char>(c) : '-';
  }
  EXPECT_EQ(SafeFileName(every), expected);
}

struct NameCase {
  const char* name;
  std::string songName;
  std::string fileName;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class SafeFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileNames, OneCharacterPerCodePoint) {
  EXPECT_EQ(SafeFileName(GetParam().songName), GetParam().fileName);
}

// Valid UTF-8 gives one '-' per replaced code point: three emoji with two joiners make five.
// Malformed input gives one per byte, so the cut-off "\xe6\x97" makes two. Literals are split
// before "b" because a hex escape would otherwise take it as another digit.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileNames,
    ::testing::Values(
        NameCase{"Punctuation", "My Song: Part 2/3", "My Song- Part 2-3"},
        NameCase{"Empty", "", ""},
        NameCase{"ClimbingPath", "../../etc/x", "------etc-x"},
        NameCase{"KeptAsciiMarks", "a_b-c d", "a_b-c d"},
        NameCase{"OtherAsciiMarks", "it's a\\b.c:d\te\x01!", "it-s a-b-c-d-e--"},
        NameCase{"LettersAndDigitsOfOtherScripts", "Ünïcødé 日本 ½ ٠١٢٣ Ⅻ ǅ ʰ", "Ünïcødé 日本 ½ ٠١٢٣ Ⅻ ǅ ʰ"},
        NameCase{"Latin1LettersAndNumbers", "ªµºÀÖØöøÿ²³¹¼½¾", "ªµºÀÖØöøÿ²³¹¼½¾"},
        NameCase{"Latin1Signs", "×÷\u00a0©", "----"},
        NameCase{"CombiningMark", "e\u0301", "e-"},
        NameCase{"Emoji", "🎵🎶", "--"},
        NameCase{"VariationSelector", "\u2764\ufe0f", "--"},
        NameCase{"JoinedEmoji", "👨‍👩‍👧", "-----"},
        NameCase{"LetterNewIn15", "\U0001E4D0", "\U0001E4D0"},
        NameCase{"LetterNewerThan15", "a\U0002EBF0b", "a-b"},
        NameCase{"InvalidByte", "a\xff" "b", "a-b"},
        NameCase{"TruncatedSequence", "a\xe6\x97" "b", "a--b"},
        NameCase{"OverlongEncoding", "\xc0\x80", "--"},
        NameCase{"EncodedSurrogate", "\xed\xa0\x80", "---"},
        NameCase{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", "----"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlo::platform
