/*
 * Opens the YAML library's parser on a text and, once it fails, turns its error into what the
 * loader reports. SyntaxFault makes the fault itself, while ReaderMarksOf records the marks,
 * counting all their lines from 1.
 */
#include "lib/config/reading/yaml_parser.h"

namespace vorlo::config::detail {

void ParserDeleter::operator()(yaml_parser_t* parser) const {
  // This frees what the parser holds but not the struct, which OpenParser made with new.
  yaml_parser_delete(parser);
  delete parser;
}

Parser OpenParser(std::string_view bytes) {
  Parser parser(new yaml_parser_t);
  if (!yaml_parser_initialize(parser.get())) return nullptr;
  yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return parser;
}

LoadFault SyntaxFault(yaml_error_type_t type, const yaml_mark_t& context, const yaml_mark_t& problem,
                      const char* problemText) {
  LoadFault fault = LoadFault::Problem(problemText != nullptr && *problemText != '\0'
                                           ? problemText
                                           : "unknown problem parsing YAML content");
  if (type == YAML_READER_ERROR) return fault;
  const yaml_mark_t& mark = context.line != 0 ? context : problem;
  if (mark.line == 0) return fault;
  fault.line = static_cast<uint32_t>(mark.line);
  if (type == YAML_SCANNER_ERROR) {
    ++fault.line;
    fault.column = static_cast<uint32_t>(mark.column + 1);
  }
  return fault;
}

ReaderMarks ReaderMarksOf(const yaml_parser_t& parser, std::string_view bytes) {
  ReaderMarks marks;
  // Without a context its mark tells nothing, so the context fields keep their defaults.
  if (parser.context != nullptr) marks.context = parser.context;
  if (parser.context != nullptr) {
    marks.contextLine = static_cast<uint32_t>(parser.context_mark.line + 1);
    marks.contextColumn = static_cast<uint32_t>(parser.context_mark.column + 1);
  }
  marks.problemLine = static_cast<uint32_t>(parser.problem_mark.line + 1);
  marks.problemColumn = static_cast<uint32_t>(parser.problem_mark.column + 1);
  // The reader's index counts bytes of UTF-8 input; UTF-16 input has none to look at.
  if (parser.encoding == YAML_UTF8_ENCODING && parser.problem_mark.index < bytes.size()) {
    marks.found = bytes[parser.problem_mark.index];
  }
  return marks;
}

}  // namespace vorlo::config::detail
