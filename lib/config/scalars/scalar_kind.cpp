/*
 * Decides what a text means by trying readings in a fixed order: empty, listed words, date shape,
 * signed integer, unsigned integer, float, and text when none fits. Integers come before floats
 * because the float form also matches plain digits and would take them. The number parsers write
 * their result only on success, so a failed try leaves the value's defaults in place for the next
 * one.
 */
#include "lib/config/scalars/scalar_kind.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace vorlo::config::detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Word {
  std::string_view text;
  ScalarValue value;
};

ScalarValue MakeBool(bool b) {
  ScalarValue v;
  v.kind = ScalarKind::Bool;
  v.boolean = b;
  return v;
}

ScalarValue MakeFloat(double d) {
  ScalarValue v;
  v.kind = ScalarKind::Float;
  v.real = d;
  return v;
}

ScalarValue MakeNull() {
  ScalarValue v;
  v.kind = ScalarKind::Null;
  return v;
}

// The text must not be empty, as its first character is read unchecked; ClassifyPlain handles
// empty text before calling. The result points into a static table, so it stays valid.
const Word* FindWord(std::string_view text) {
  // Every word starts with one of these; most texts are rejected here.
  if (std::string_view("~nNtTfF.+-").find(text[0]) == std::string_view::npos) return nullptr;
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static const Word words[] = {
      {"~", MakeNull()},        {"null", MakeNull()},       {"Null", MakeNull()},
      {"NULL", MakeNull()},     {"true", MakeBool(true)},   {"True", MakeBool(true)},
      {"TRUE", MakeBool(true)}, {"false", MakeBool(false)}, {"False", MakeBool(false)},
      {"FALSE", MakeBool(false)}, {".inf", MakeFloat(inf)}, {".Inf", MakeFloat(inf)},
      {".INF", MakeFloat(inf)}, {"+.inf", MakeFloat(inf)},  {"+.Inf", MakeFloat(inf)},
      {"+.INF", MakeFloat(inf)}, {"-.inf", MakeFloat(-inf)}, {"-.Inf", MakeFloat(-inf)},
      {"-.INF", MakeFloat(-inf)}, {".nan", MakeFloat(nan)}, {".NaN", MakeFloat(nan)},
      {".NAN", MakeFloat(nan)},
  };
  for (const Word& word : words) {
    if (word.text == text) return &word;
  }
  return nullptr;
}

// Skips 1 or 2 digits (2 when there are), advancing `at`.
bool ShortNumber(std::string_view s, size_t& at) {
  if (at >= s.size() || !IsDigit(s[at])) return false;
  ++at;
  if (at < s.size() && IsDigit(s[at])) ++at;
  return true;
}

bool Expect(std::string_view s, size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

// year-month-day, optionally followed by "T"/"t", a time and a zone, or by a
// space and a time without zone. Only the shape counts: 2024-13-01 is a
// timestamp too, though no calendar has that day.
bool IsTimestamp(std::string_view s) {
  if (s.size() < 5 || !IsDigit(s[0]) || !IsDigit(s[1]) || !IsDigit(s[2]) || !IsDigit(s[3]) ||
      s[4] != '-') {
    return false;
  }
  size_t at = 5;
  // One-digit months and days pass, so 2024-1-5 fits; 2024-123-5 does not, as a "-" must follow
  // after at most two digits.
  if (!ShortNumber(s, at) || !Expect(s, at, '-') || !ShortNumber(s, at)) return false;
  if (at == s.size()) return true;

  const char separator = s[at++];
  if (separator != 'T' && separator != 't' && separator != ' ') return false;
  if (!ShortNumber(s, at) || !Expect(s, at, ':') || !ShortNumber(s, at) || !Expect(s, at, ':') ||
      !ShortNumber(s, at)) {
    return false;
  }
  if (at + 1 < s.size() && s[at] == '.' && IsDigit(s[at + 1])) {
    ++at;
    while (at < s.size() && IsDigit(s[at])) ++at;
  }
  // After a space the text must end with the time. After "T" a zone is required, so
  // 2024-01-02T03:04:05 fails below with nothing left to read.
  if (separator == ' ') return at == s.size();

  if (at < s.size() && s[at] == 'Z') return at + 1 == s.size();
  // A numeric zone: a sign and hh:mm.
  return s.size() - at == 6 && (s[at] == '+' || s[at] == '-') && IsDigit(s[at + 1]) &&
         IsDigit(s[at + 2]) && s[at + 3] == ':' && IsDigit(s[at + 4]) && IsDigit(s[at + 5]);
}

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// An unsigned integer with an optional base prefix: 0x/0X, 0o/0O, 0b/0B, or
// a leading 0 for octal. No sign.
bool ParseUnsigned(std::string_view s, uint64_t& out) {
  if (s.empty()) return false;
  uint64_t base = 10;
  if (s[0] == '0') {
    // Setting bit 0x20 lowers an upper-case marker. A bare "0x" is too short for a marker, so it
    // is read as octal and fails at the "x".
    const char marker = s.size() >= 3 ? static_cast<char>(s[1] | 0x20) : '\0';
    base = marker == 'x' ? 16 : marker == 'b' ? 2 : 8;
    // A lone "0" leaves no digits and gives 0. "017" gives 15, while "08" is refused here and ends
    // up as the float 8.
    s.remove_prefix(marker == 'x' || marker == 'o' || marker == 'b' ? 2 : 1);
  }
  uint64_t value = 0;
  for (char c : s) {
    const auto digit = static_cast<uint64_t>(DigitValue(c));
    if (digit >= base) return false;
    // Tests for overflow before it can happen. With 1844674407370955161 read so far, a next digit
    // 5 just reaches the 64-bit maximum, and a 6 is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) return false;
    value = value * base + digit;
  }
  out = value;
  return true;
}

bool ParseSigned(std::string_view s, int64_t& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  if (!ParseUnsigned(s, magnitude)) return false;
  constexpr uint64_t limit = uint64_t{1} << 63;
  // The negative side reaches one further, to -2^63. Negating in unsigned arithmetic keeps that
  // case free of signed overflow.
  if (negative ? magnitude > limit : magnitude >= limit) return false;
  out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

size_t SkipDigits(std::string_view s, size_t at) {
  while (at < s.size() && IsDigit(s[at])) ++at;
  return at;
}

// [sign] (.digits | digits[.[digits]]) [(e|E)[sign]digits]
bool HasFloatForm(std::string_view s) {
  size_t at = 0;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  if (at < s.size() && s[at] == '.') {
    const size_t digits = SkipDigits(s, at + 1);
    if (digits == at + 1) return false;
    at = digits;
  } else {
    const size_t digits = SkipDigits(s, at);
    if (digits == at) return false;
    at = digits;
    // Digits after the point are optional here, so "5." is a float, while a lone "." is refused
    // above.
    if (at < s.size() && s[at] == '.') at = SkipDigits(s, at + 1);
  }
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    const size_t digits = SkipDigits(s, at);
    if (digits == at) return false;
    at = digits;
  }
  return at == s.size();
}

// A number beyond the range of a double reads as an infinity of its sign.
bool ParseFloat(std::string_view s, double& out) {
  if (!HasFloatForm(s)) return false;
  // strtod needs a terminated string, which a view does not promise. It would also accept "inf" or
  // hexadecimal floats, which the form check keeps out.
  const std::string copy(s);
  out = std::strtod(copy.c_str(), nullptr);
  return true;
}

}  // namespace

ScalarValue ClassifyPlain(std::string_view text) {
  if (text.empty()) return MakeNull();
  if (const Word* word = FindWord(text)) return word->value;

  ScalarValue value;
  const char first = text[0];
  if (first == '.') {
    // This branch reads the text with its underscores, so ".5_0" stays text, while "0.5_0" goes on
    // below and gives 0.5.
    if (text.size() > 1 && IsDigit(text[1]) && ParseFloat(text, value.real)) {
      value.kind = ScalarKind::Float;
    }
    return value;
  }
  if (!IsDigit(first) && first != '+' && first != '-') return value;

  if (IsTimestamp(text)) {
    value.kind = ScalarKind::Timestamp;
    return value;
  }
  std::string digits;
  digits.reserve(text.size());
  for (char c : text) {
    if (c != '_') digits += c;
  }
  // "1_000" gives the integer 1000 and 18446744073709551615 a LargeInt. ParseUnsigned takes no
  // sign, so -9223372036854775809 fails both integer tries and becomes a float. A lone "-" fits
  // nothing and stays text.
  if (ParseSigned(digits, value.integer)) {
    value.kind = ScalarKind::Int;
  } else if (ParseUnsigned(digits, value.largeInteger)) {
    value.kind = ScalarKind::LargeInt;
  } else if (ParseFloat(digits, value.real)) {
    value.kind = ScalarKind::Float;
  }
  return value;
}

std::string_view KindTag(ScalarKind kind) {
  switch (kind) {
    case ScalarKind::Null: return "!!null";
    case ScalarKind::Bool: return "!!bool";
    // Both integer kinds share one tag, so "!!int" in ResolveScalar accepts large values as well.
    case ScalarKind::Int:
    case ScalarKind::LargeInt: return "!!int";
    case ScalarKind::Float: return "!!float";
    case ScalarKind::Timestamp: return "!!timestamp";
    case ScalarKind::Text: break;
  }
  return "!!str";
}

}  // namespace vorlo::config::detail
