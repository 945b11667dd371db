/*
 * Turns the YAML parser's error type and marks into a load fault with the position to show.
 */
#include "lib/config/reading/syntax_fault.h"

namespace vorlo::config::detail {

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

}  // namespace vorlo::config::detail
