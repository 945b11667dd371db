#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlo::check {

struct Diagnostic {
  enum class Severity : uint8_t { Error, Warning };
  Severity severity;
  uint32_t line;  // from 1; 0 when there is no line to point at
  std::string text;

  bool operator==(const Diagnostic&) const = default;
};

// "FILE:LINE: error: TEXT" or "FILE:LINE: warning: TEXT", without ":LINE"
// for line 0, and no line break: the file name is escaped as a quoted text
// is, so that one diagnostic is always one line.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

}  // namespace vorlo::check
