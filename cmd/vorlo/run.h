#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/platform/log.h"

namespace vorlo {

// One run of the program: parses `args` (the words after the program name),
// loads and renders the song they name and writes its WAV file, with the
// log, the usage text and the option parser's messages on `errors`.
// Returns the exit status: 0 after a finished run or the usage text, 1 after
// a fatal log entry (the run stops at once), 2 after a command-line error.
int RunVorlo(std::string_view programName, const std::vector<std::string>& args,
             const platform::ErrorStream& errors);

}  // namespace vorlo
