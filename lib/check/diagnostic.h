#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vorlo::check {

struct Diagnostic {
  // A note follows the diagnostic it explains.
  enum class Severity : uint8_t { Error, Warning, Note };
  Severity severity;
  uint32_t line;  // from 1; 0 when there is no line to point at
  std::string text;
  uint32_t column = 0;  // from 1, in characters; 0 when not known
  // What the song most likely means in place of what the diagnostic points
  // at (a key, an instrument, a note); the text says it too.
  std::optional<std::string> suggestion;

  static Diagnostic Error(uint32_t line, std::string text, uint32_t column = 0) {
    return {Severity::Error, line, std::move(text), column, std::nullopt};
  }
  static Diagnostic Warning(uint32_t line, std::string text, uint32_t column = 0) {
    return {Severity::Warning, line, std::move(text), column, std::nullopt};
  }
  static Diagnostic Note(uint32_t line, std::string text, uint32_t column = 0) {
    return {Severity::Note, line, std::move(text), column, std::nullopt};
  }

  bool operator==(const Diagnostic&) const = default;
};

// "error", "warning" or "note".
std::string_view SeverityWord(Diagnostic::Severity severity);

// "FILE:LINE: error: TEXT", "FILE:LINE: warning: TEXT" or "FILE:LINE: note:
// TEXT", without ":LINE" for line 0, and no line break: the file name is
// escaped as a quoted text is, so that one diagnostic is always one line.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

}  // namespace vorlo::check
