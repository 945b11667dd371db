#pragma once

#include <yaml.h>

#include <string>
#include <string_view>

#include "lib/config/marked_song.h"

namespace vorlo::config::detail {

// The text of a fault reported by the YAML reader: "yaml: line N: problem",
// or "yaml: problem" when no line applies. The line is that of the construct
// the fault lies in when it has one past the first line, else that of the
// position where the fault was found; text-encoding faults carry none.
// Reader marks count lines from 0: faults met while splitting the text into
// tokens are shown counted from 1, faults in the document structure keep the
// 0-based count.
std::string SyntaxFault(yaml_error_type_t type, const yaml_mark_t& context,
                        const yaml_mark_t& problem, const char* problemText);

// A whole error text of a load as one fault: a "yaml: " text loses that
// prefix and, with it, a "line N: " that follows; any other text (a file
// operation's) stays whole.
LoadFault SplitLoadError(std::string_view text);

}  // namespace vorlo::config::detail
