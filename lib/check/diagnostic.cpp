/*
 * Puts a diagnostic on one line of text: the escaped file name, the line number if there is one,
 * the severity's word and the message as it stands.
 */
#include "lib/check/diagnostic.h"

#include "lib/platform/format.h"

namespace vorlo::check {

std::string_view SeverityWord(Diagnostic::Severity severity) {
  switch (severity) {
    case Diagnostic::Severity::Error: return "error";
    case Diagnostic::Severity::Warning: return "warning";
    case Diagnostic::Severity::Note: return "note";
  }
  // Each enumerator returns above, so only a value outside them gets here.
  return "error";
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic) {
  std::string text = platform::Escape(file);
  if (diagnostic.line() != 0) {
    text += ':';
    text += std::to_string(diagnostic.line());
  }
  text += ": ";
  text += SeverityWord(diagnostic.severity);
  text += ": ";
  text += diagnostic.text;
  return text;
}

}  // namespace vorlo::check
