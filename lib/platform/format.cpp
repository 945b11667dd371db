#include "lib/platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <utf8proc.h>

namespace vorlo::platform {
namespace {

// Text for the values that have no digits, or nullptr for a finite value.
const char* NonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return nullptr;
}

// Printable as it is: letters, marks, numbers, punctuation, symbols and the
// ASCII space. Other spaces, controls and unassigned code points are escaped.
bool IsPrintable(utf8proc_int32_t cp) {
  if (cp == ' ') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC: case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE: case UTF8PROC_CATEGORY_PI: case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM: case UTF8PROC_CATEGORY_SC: case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

void AppendHex(std::string& out, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

#if defined(__cpp_lib_to_chars)

std::string FormatFixed(double value, int digits) {
  if (const char* text = NonFiniteText(value)) return text;
  // The largest double has 309 integer digits; the fraction adds `digits`.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  (void)ec;
  return std::string(buffer, end);
}

std::string FormatShortest(double value) {
  if (const char* text = NonFiniteText(value)) return text;
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

#else
// Standard libraries without floating-point to_chars (the WebAssembly
// build's) print through the C library, whose conversions are exact too.

std::string FormatFixed(double value, int digits) {
  if (const char* text = NonFiniteText(value)) return text;
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return std::string(buffer, static_cast<size_t>(length));
}

// As to_chars does: the fewest significant digits that read back as the
// value, written fixed or with an exponent, whichever is shorter (fixed on a tie).
std::string FormatShortest(double value) {
  if (const char* text = NonFiniteText(value)) return text;
  char scientific[64];
  int precision = 0;
  for (; precision < 17; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
    if (std::strtod(scientific, nullptr) == value) break;
  }
  // Significant digits without the point, and the exponent, from d.ddde±x.
  const std::string text = scientific;
  const size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string significant;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') significant += text[i];
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  const int count = static_cast<int>(significant.size());
  std::string fixed = negative ? "-" : "";
  if (exponent < 0) {
    fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + significant;
  } else if (exponent + 1 >= count) {
    fixed += significant + std::string(static_cast<size_t>(exponent + 1 - count), '0');
  } else {
    fixed += significant.substr(0, static_cast<size_t>(exponent + 1)) + "." +
             significant.substr(static_cast<size_t>(exponent + 1));
  }
  return fixed.size() <= text.size() ? fixed : text;
}

#endif

std::string Quote(std::string_view text) { return '"' + Escape(text) + '"'; }

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t pos = 0;
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  while (pos < size) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes + pos, size - pos, &cp);
    if (length < 1) {
      out += "\\x";
      AppendHex(out, bytes[pos], 2);
      ++pos;
      continue;
    }
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (IsPrintable(cp)) {
          out.append(text.substr(static_cast<size_t>(pos), static_cast<size_t>(length)));
        } else if (cp < ' ' || cp == 0x7F) {
          out += "\\x";
          AppendHex(out, static_cast<uint32_t>(cp), 2);
        } else if (cp < 0x10000) {
          out += "\\u";
          AppendHex(out, static_cast<uint32_t>(cp), 4);
        } else {
          out += "\\U";
          AppendHex(out, static_cast<uint32_t>(cp), 8);
        }
    }
    pos += length;
  }
  return out;
}

}  // namespace vorlo::platform
