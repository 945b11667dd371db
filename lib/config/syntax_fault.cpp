#include "lib/config/syntax_fault.h"

namespace vorlo::config::detail {

std::string SyntaxFault(yaml_error_type_t type, const yaml_mark_t& context,
                        const yaml_mark_t& problem, const char* problemText) {
  size_t line = 0;
  if (type != YAML_READER_ERROR) {
    line = context.line != 0 ? context.line : problem.line;
    if (line != 0 && type == YAML_SCANNER_ERROR) ++line;
  }
  std::string text = "yaml: ";
  if (line != 0) text += "line " + std::to_string(line) + ": ";
  text += problemText != nullptr && *problemText != '\0' ? problemText
                                                         : "unknown problem parsing YAML content";
  return text;
}

}  // namespace vorlo::config::detail
