#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace vorlo::testing {

// Runs vorlo's run function in this process, as SpawnVorlo runs the
// program: in options.workingDirectory (if given; the test's own is restored
// afterwards) with the program name options.argv0, its standard output and
// error stream captured. A child's hooks (beforeExec, unprivileged) have no
// meaning here and fail the test.
RunResult RunInProcess(const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace vorlo::testing
