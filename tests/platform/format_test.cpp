/*
 * Pins the exact text that the two number formatters and the quoting function give, as pairs of
 * input and expected output. Both number formatters spell the special values +Inf, -Inf and NaN.
 */
#include "lib/platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlo::platform {
namespace {

struct FixedCase {
  double value;
  int digits;
  const char* text;
};

// A tie exists only where the stored double lies exactly halfway: 0.0625 to three digits could go
// to 0.062 or 0.063 and takes the even 2.
TEST(FormatFixed, RoundsTheExactBinaryValueWithTiesToEven) {
  const double inf = std::numeric_limits<double>::infinity();
  const FixedCase cases[] = {
      {0.125, 2, "0.12"},  // exactly representable tie: to even
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.15, 1, "0.1"},  // 0.15 is stored just below the tie
      {22050.0, 1, "22050.0"},
      {20671.875, 1, "20671.9"},
      {32666.666666666664, 1, "32666.7"},
      {44100.0, 0, "44100"},
      {1e22, 1, "10000000000000000000000.0"},  // never an exponent
      {-0.0, 1, "-0.0"},
      {0.0625, 3, "0.062"},
      {0.0425, 3, "0.043"},  // stored just above the tie
      {inf, 1, "+Inf"},
      {-inf, 3, "-Inf"},
      {std::nan(""), 2, "NaN"},
  };
  for (const auto& c : cases) {
    // The rows share one assertion, so value and digits are printed to tell which row failed.
    EXPECT_EQ(FormatFixed(c.value, c.digits), c.text) << c.value << " with " << c.digits << " digits";
  }
}

// 0.1 has no exact binary form, so only as many digits are expected as identify the stored double;
// a whole number gets no decimal point.
TEST(FormatShortest, ReadsBackAsTheSameValue) {
  EXPECT_EQ(FormatShortest(1.5), "1.5");
  EXPECT_EQ(FormatShortest(-2.0), "-2");
  EXPECT_EQ(FormatShortest(0.1), "0.1");
  EXPECT_EQ(FormatShortest(std::numeric_limits<double>::infinity()), "+Inf");
  EXPECT_EQ(FormatShortest(-std::numeric_limits<double>::infinity()), "-Inf");
  EXPECT_EQ(FormatShortest(std::nan("")), "NaN");
}

TEST(Quote, EscapesWhatIsNotPrintable) {
  // The texts are std::string because one row holds a NUL; its length of 3 is given, since a plain
  // literal would end at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"bpm", R"("bpm")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"a\tb\nc\r\a\b\f\v", R"("a\tb\nc\r\a\b\f\v")"},
      {std::string("\0\x1f\x7f", 3), R"("\x00\x1f\x7f")"},
      {"\xff", R"("\xff")"},                   // invalid UTF-8 byte
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},      // letters stay as they are
      {"\xc2\xa0", R"("\u00a0")"},             // no-break space
      {"\xf0\x9f\x8e\xb5", "\"\xf0\x9f\x8e\xb5\""},  // a symbol
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},  // not a character
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(Quote(text), quoted);
}

}  // namespace
}  // namespace vorlo::platform
