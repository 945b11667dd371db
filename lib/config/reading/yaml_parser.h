#pragma once

#include <yaml.h>

#include <memory>
#include <string_view>

#include "lib/config/faults/load_fault.h"

// The YAML library's parser: one opened on a text, and its faults.

namespace vorlo::config::detail {

struct ParserDeleter {
  void operator()(yaml_parser_t* parser) const;
};
using Parser = std::unique_ptr<yaml_parser_t, ParserDeleter>;

// A parser reading `bytes`, which must outlive it; null when it could not
// get the memory to start.
Parser OpenParser(std::string_view bytes);

// A fault reported by the YAML reader. Its line is that of the construct the
// fault lies in when it has one past the first line, else that of the
// position where the fault was found; text-encoding faults and faults on the
// first line carry none. Reader marks count lines from 0: faults met while
// splitting the text into tokens are shown counted from 1 (and their column
// is known), faults in the document structure keep the 0-based count.
LoadFault SyntaxFault(yaml_error_type_t type, const yaml_mark_t& context, const yaml_mark_t& problem,
                      const char* problemText);

// What the reader tells of its fault in `bytes`, the text it read.
ReaderMarks ReaderMarksOf(const yaml_parser_t& parser, std::string_view bytes);

}  // namespace vorlo::config::detail
