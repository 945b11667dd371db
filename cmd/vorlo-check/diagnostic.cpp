/*
 * Joins a diagnostic's place, severity and text into one line.
 */
#include "cmd/vorlo-check/diagnostic.h"

#include "lib/platform/format.h"

namespace vorlo::check {

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic) {
  std::string text = platform::Escape(file);
  if (diagnostic.line != 0) text += ":" + std::to_string(diagnostic.line);
  text += diagnostic.severity == Diagnostic::Severity::Error ? ": error: " : ": warning: ";
  // Appended unescaped, so the text itself must hold no line break.
  text += diagnostic.text;
  return text;
}

}  // namespace vorlo::check
