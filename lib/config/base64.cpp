/*
 * Strips line breaks first and then decodes four symbols at a time, so a break may fall inside a
 * group. The first fault gives nullopt and discards the bytes decoded so far.
 */
#include "lib/config/base64.h"

#include <cstdint>

namespace vorlo::config::detail {
namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') symbols += c;
  }
  // Empty text, or text of line breaks alone, passes here and decodes to an empty string.
  if (symbols.size() % 4 != 0) return std::nullopt;

  std::string out;
  out.reserve(symbols.size() / 4 * 3);
  for (size_t at = 0; at < symbols.size(); at += 4) {
    const bool last = at + 4 == symbols.size();
    uint32_t group = 0;
    int data = 0;  // symbols before any padding
    for (int i = 0; i < 4; ++i) {
      const char c = symbols[at + i];
      if (c == '=') {
        // Padding only closes the final group, after at least two symbols.
        if (!last || i < 2) return std::nullopt;
        for (int j = i; j < 4; ++j) {
          if (symbols[at + j] != '=') return std::nullopt;
        }
        break;
      }
      const int sextet = SextetOf(c);
      if (sextet < 0) return std::nullopt;
      // The first symbol fills bits 18 to 23, the fourth bits 0 to 5: "TWFu" has sextets 19, 22, 5
      // and 46, giving 0x4D616E, "Man".
      group |= static_cast<uint32_t>(sextet) << (18 - 6 * i);
      ++data;
    }
    out += static_cast<char>(group >> 16);
    // Two symbols carry one whole byte, three carry two: "QQ==" gives "A".
    if (data >= 3) out += static_cast<char>((group >> 8) & 0xFF);
    if (data == 4) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace vorlo::config::detail
