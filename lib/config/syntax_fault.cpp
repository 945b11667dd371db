/*
 * Writes a YAML syntax fault as one line of text and takes such a text apart again. SplitLoadError
 * reads back the "yaml: " and "line N: " that SyntaxFault writes, so the two must change together.
 */
#include "lib/config/syntax_fault.h"

#include <cstdint>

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

LoadFault SplitLoadError(std::string_view text) {
  constexpr std::string_view kYaml = "yaml: ";
  constexpr std::string_view kLine = "line ";
  if (!text.starts_with(kYaml)) return {0, std::string(text)};
  text.remove_prefix(kYaml.size());
  if (!text.starts_with(kLine)) return {0, std::string(text)};
  uint32_t line = 0;
  size_t i = kLine.size();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) line = line * 10 + (text[i] - '0');
  if (i == kLine.size() || text.substr(i, 2) != ": ") return {0, std::string(text)};
  return {line, std::string(text.substr(i + 2))};
}

}  // namespace vorlo::config::detail
