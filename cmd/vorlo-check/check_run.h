#pragma once

#include <string>
#include <vector>

#include "lib/platform/standard_streams.h"

namespace vorlo::check {

// The whole of vorlo-check: `argv` is the command line with the program's
// name first. Diagnostics go to `out`, the usage text on request to `out`,
// command-line faults with the usage text to `err`, and so does a word on a
// report that could not be written. Returns the exit status: 0 without errors
// (and, with -strict, without warnings), 1 with them or when the report could
// not be written, 2 for a bad command line.
int RunCheck(const std::vector<std::string>& argv, platform::OutputStream out, platform::OutputStream err);

}  // namespace vorlo::check
