/*
 * Matches a YAML reader's syntax fault against a few known messages and builds one note on how to
 * mend it. The tests run in order and the first that fits gives the note. They compare the
 * reader's wording exactly, so a message worded otherwise falls through to no note. Notes on a key
 * without its colon or on something left open point at the reader's context, where it began, and
 * need a context line other than 0; the others point at the problem's place.
 */
#include "lib/check/syntax_hints.h"

#include <string>

namespace vorlo::check {
namespace {

std::string OnLine(uint32_t line) { return "line " + std::to_string(line); }

// One character at a place.
config::TextSpan CharacterAt(uint32_t line, uint32_t column) { return {line, column, line, column + 1}; }

}  // namespace

std::optional<Diagnostic> SyntaxHint(const config::LoadFault& fault, const config::ReaderMarks& reader) {
  const std::string_view problem = fault.text;  // the reader's own words
  const uint32_t line = reader.problemLine;
  // Goes by the character found and not by the message, so a tab gets this advice whichever
  // message came with it.
  if (reader.found == '\t') {
    return Diagnostic::Note(CharacterAt(line, reader.problemColumn),
                            "YAML indents with spaces, never tabs: write spaces in place of the tab on " +
                                OnLine(line));
  }
  if (problem == "could not find expected ':'" && reader.contextLine != 0) {
    return Diagnostic::Note(Diagnostic::AtLine(reader.contextLine),
                            "a key is followed by a colon and a space before its value, as in `bpm: 120`: "
                            "look at the key on " + OnLine(reader.contextLine));
  }
  if (problem == "mapping values are not allowed in this context") {
    return Diagnostic::Note(CharacterAt(line, reader.problemColumn),
                            "a key lines up with the keys above it, and a text that holds \": \" is quoted: "
                            "look at " + OnLine(line));
  }
  if (problem == "did not find expected key" || problem == "did not find expected '-' indicator") {
    return Diagnostic::Note(Diagnostic::AtLine(line),
                            OnLine(line) + " does not line up with its block: a key begins where the keys above it "
                            "begin, and a \"- \" entry under the key of its list");
  }
  // True for "[" and false for "{" once the next test has passed; it picks both the opening and
  // the closing sign named in the note.
  const bool list = problem == "did not find expected ',' or ']'";
  if ((list || problem == "did not find expected ',' or '}'") && reader.contextLine != 0) {
    return Diagnostic::Note(CharacterAt(reader.contextLine, reader.contextColumn),
                            std::string(list ? "the list opened with \"[\"" : "the mapping opened with \"{\"") +
                                " on " + OnLine(reader.contextLine) + " is not closed: end it with " +
                                (list ? "\"]\"" : "\"}\"") + ", and put a comma between its entries");
  }
  // The context is compared here, not the problem, so whatever stopped the reader inside the
  // quotes gives this note.
  if (reader.context == "while scanning a quoted scalar" && reader.contextLine != 0) {
    return Diagnostic::Note(CharacterAt(reader.contextLine, reader.contextColumn),
                            "the quoted text opened on " + OnLine(reader.contextLine) +
                                " is not closed: end it with the same quotation mark");
  }
  return std::nullopt;
}

}  // namespace vorlo::check
