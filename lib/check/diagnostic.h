#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/config/reading/text_span.h"

namespace vorlo::check {

// A change that mends what a diagnostic points at: the text of `span`
// replaced by `text`.
struct Fix {
  config::TextSpan span;
  std::string text;
};

struct Diagnostic {
  enum class Severity : uint8_t { Error, Warning, Note };
  Severity severity;
  // What it points at: line 0 when there is no line to point at, column 0
  // when only the line is known, endLine 0 when the end is not.
  config::TextSpan span;
  std::string text;
  // What the song most likely means in place of what the diagnostic points
  // at (a key, an instrument, a note); the text says it too.
  std::optional<Fix> fix;
  // Notes that explain this diagnostic, shown with it.
  std::vector<Diagnostic> notes;

  static Diagnostic Error(config::TextSpan span, std::string text) {
    return {Severity::Error, span, std::move(text), std::nullopt, {}};
  }
  static Diagnostic Warning(config::TextSpan span, std::string text) {
    return {Severity::Warning, span, std::move(text), std::nullopt, {}};
  }
  static Diagnostic Note(config::TextSpan span, std::string text) {
    return {Severity::Note, span, std::move(text), std::nullopt, {}};
  }
  // At a line alone, or nowhere for line 0.
  static config::TextSpan AtLine(uint32_t line) { return {line, 0, 0, 0}; }

  uint32_t line() const { return span.line; }
};

// "error", "warning" or "note".
std::string_view SeverityWord(Diagnostic::Severity severity);

// "FILE:LINE: error: TEXT", "FILE:LINE: warning: TEXT" or "FILE:LINE: note:
// TEXT", without ":LINE" for line 0, and no line break: the file name is
// escaped as a quoted text is, so that one diagnostic is always one line.
// Its notes are not part of it.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

}  // namespace vorlo::check
