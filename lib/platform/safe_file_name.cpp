#include "lib/platform/safe_file_name.h"

#include <utf8proc.h>

namespace vorlo::platform {
namespace {

// Among ASCII characters only the letters and digits are in the kept
// categories; answering them here spares a decoding and a table lookup for
// every byte of a plain name.
bool AsciiKeepsItsPlace(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == ' ' || c == '-' || c == '_';
}

bool KeepsItsPlace(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string SafeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
  const auto size = static_cast<utf8proc_ssize_t>(name.size());
  utf8proc_ssize_t pos = 0;
  while (pos < size) {
    if (bytes[pos] < 0x80) {
      out += AsciiKeepsItsPlace(bytes[pos]) ? static_cast<char>(bytes[pos]) : '-';
      ++pos;
      continue;
    }
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes + pos, size - pos, &cp);
    if (length < 1) {
      out += '-';
      ++pos;
      continue;
    }
    if (KeepsItsPlace(cp)) {
      out.append(name.substr(static_cast<size_t>(pos), static_cast<size_t>(length)));
    } else {
      out += '-';
    }
    pos += length;
  }
  return out;
}

}  // namespace vorlo::platform
