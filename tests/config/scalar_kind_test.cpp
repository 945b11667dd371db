/*
 * Pins down how an unquoted YAML scalar is classified and what value comes with its kind. The
 * table checks the kind alone, with near misses beside the accepted spellings; the test after it
 * reads the value field that belongs to the kind, such as integer for Int or real for Float.
 */
#include "lib/config/scalars/scalar_kind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorlo::config::detail {
namespace {

struct KindCase {
  std::string text;
  ScalarKind kind;
};

class PlainKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PlainKindTest, Classifies) {
  // The text is streamed because the cases have no names or printer of their own, so a failure
  // would otherwise be hard to match to its row.
  EXPECT_EQ(ClassifyPlain(GetParam().text).kind, GetParam().kind) << GetParam().text;
}

// Whole numbers change kind by size: 9223372036854775807 is the last Int, 18446744073709551615 the
// last LargeInt, and one more is a Float. With a plus sign there is no LargeInt step, so
// +9223372036854775808 is already a Float. 08 is not octal, as 8 is no octal digit, and falls
// through to Float, while 0b102 has no such second reading and stays Text.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainKindTest,
    ::testing::Values(
        KindCase{"", ScalarKind::Null}, KindCase{"~", ScalarKind::Null},
        KindCase{"null", ScalarKind::Null}, KindCase{"NULL", ScalarKind::Null},
        KindCase{"nULL", ScalarKind::Text}, KindCase{"True", ScalarKind::Bool},
        KindCase{"FALSE", ScalarKind::Bool}, KindCase{"yes", ScalarKind::Text},
        KindCase{"on", ScalarKind::Text}, KindCase{"n", ScalarKind::Text},
        KindCase{".", ScalarKind::Text}, KindCase{".5", ScalarKind::Float},
        KindCase{".5e3", ScalarKind::Float}, KindCase{".5_0", ScalarKind::Text},
        KindCase{".e3", ScalarKind::Text}, KindCase{"-.INF", ScalarKind::Float},
        KindCase{"+.inf", ScalarKind::Float}, KindCase{".NaN", ScalarKind::Float},
        KindCase{".nAn", ScalarKind::Text}, KindCase{"2024-05-01", ScalarKind::Timestamp},
        KindCase{"2024-5-1", ScalarKind::Timestamp},
        KindCase{"2024-02-29", ScalarKind::Timestamp},
        // The shape decides, not the calendar.
        KindCase{"2023-02-29", ScalarKind::Timestamp},
        KindCase{"1900-02-29", ScalarKind::Timestamp},
        KindCase{"2024-13-01", ScalarKind::Timestamp},
        KindCase{"2024-00-00", ScalarKind::Timestamp},
        KindCase{"2024-02-30T10:00:00Z", ScalarKind::Timestamp},
        KindCase{"2024-1-1 99:99:99", ScalarKind::Timestamp},
        KindCase{"2024-1-1T1:2:3+99:99", ScalarKind::Timestamp},
        KindCase{"2024-1-1T1:2:3+9:30", ScalarKind::Text},
        KindCase{"2024-100-1", ScalarKind::Text},
        KindCase{"2001-12-14t21:59:43.10-05:00", ScalarKind::Timestamp},
        KindCase{"2001-12-14T21:59:43Z", ScalarKind::Timestamp},
        KindCase{"2001-12-14 21:59:43.10", ScalarKind::Timestamp},
        KindCase{"2001-12-14 21:59:43.10 -5", ScalarKind::Text},
        KindCase{"2001-12-14T21:59:43", ScalarKind::Text},
        KindCase{"20240-05-01", ScalarKind::Text}, KindCase{"120", ScalarKind::Int},
        KindCase{"+120", ScalarKind::Int}, KindCase{"-0x1F", ScalarKind::Int},
        KindCase{"0o170", ScalarKind::Int}, KindCase{"0170", ScalarKind::Int},
        KindCase{"0b101", ScalarKind::Int}, KindCase{"1_2_0", ScalarKind::Int},
        KindCase{"0x", ScalarKind::Text}, KindCase{"08", ScalarKind::Float},
        KindCase{"0b102", ScalarKind::Text}, KindCase{"1.", ScalarKind::Float},
        KindCase{"1e3", ScalarKind::Float}, KindCase{"-1.5E-3", ScalarKind::Float},
        KindCase{"1e", ScalarKind::Text}, KindCase{"1e400", ScalarKind::Float},
        KindCase{"-1e400", ScalarKind::Float}, KindCase{".5e400", ScalarKind::Float},
        KindCase{"9223372036854775807", ScalarKind::Int},
        KindCase{"-9223372036854775808", ScalarKind::Int},
        KindCase{"9223372036854775808", ScalarKind::LargeInt},
        KindCase{"18446744073709551615", ScalarKind::LargeInt},
        KindCase{"18446744073709551616", ScalarKind::Float},
        KindCase{"+9223372036854775808", ScalarKind::Float},
        KindCase{"-9223372036854775809", ScalarKind::Float},
        KindCase{"+", ScalarKind::Text}, KindCase{"-a", ScalarKind::Text},
        KindCase{"1:20", ScalarKind::Text}, KindCase{"<<", ScalarKind::Text},
        KindCase{"_1", ScalarKind::Text}));

TEST(PlainValueTest, NumbersReadAsWritten) {
  // Five spellings of 120: 7*16 + 8 in hex, 64 + 7*8 in octal with either prefix, 64 + 32 + 16 + 8
  // in binary, and decimal with an underscore that is dropped.
  EXPECT_EQ(ClassifyPlain("0x78").integer, 120);
  EXPECT_EQ(ClassifyPlain("0170").integer, 120);
  EXPECT_EQ(ClassifyPlain("0o170").integer, 120);
  EXPECT_EQ(ClassifyPlain("0B1111000").integer, 120);
  EXPECT_EQ(ClassifyPlain("1_20").integer, 120);
  // The minimum has no positive counterpart in int64_t, so reading the digits first and negating
  // afterwards in that type would overflow.
  EXPECT_EQ(ClassifyPlain("-9223372036854775808").integer, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(ClassifyPlain("18446744073709551615").largeInteger,
            std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ClassifyPlain("08").real, 8.0);
  EXPECT_EQ(ClassifyPlain("1_000.5").real, 1000.5);
  EXPECT_EQ(ClassifyPlain("-.inf").real, -std::numeric_limits<double>::infinity());
  // NaN is unequal to itself, so EXPECT_EQ could not check this one.
  EXPECT_TRUE(std::isnan(ClassifyPlain(".NAN").real));
  // A number too small for a double becomes zero and one too large becomes infinity with its sign
  // kept; neither falls back to Text.
  EXPECT_EQ(ClassifyPlain("1e-400").real, 0.0);
  EXPECT_EQ(ClassifyPlain("1e400").real, std::numeric_limits<double>::infinity());
  EXPECT_EQ(ClassifyPlain("-1_0e400").real, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(ClassifyPlain("TRUE").boolean);
  EXPECT_FALSE(ClassifyPlain("false").boolean);
}

}  // namespace
}  // namespace vorlo::config::detail
