#pragma once

#include <string>
#include <vector>

#include "lib/platform/standard_streams.h"

namespace vorlo {

// One run of the program: `argv` is the command line with the program's
// name first. Loads and renders the song it names and writes its WAV file,
// with the log, the usage text and the option parser's messages on `err`;
// nothing goes to `out`. Returns the exit status: 0 after a finished run or
// the usage text, 1 after a fatal log entry (the run stops at once), 2 after
// a command-line error.
int RunVorlo(const std::vector<std::string>& argv, platform::OutputStream out, platform::OutputStream err);

}  // namespace vorlo
