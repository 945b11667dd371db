#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorlo::testing {

struct RunResult {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string standardOutput;
  std::string standardError;
  long peakResidentKiB = 0;  // the child's peak resident memory
};

struct RunOptions {
  std::string workingDirectory;  // empty: the test's own
  std::string argv0 = "vorlo";   // the program name the child sees
  // Runs before exec in the child, e.g. to set a resource limit.
  void (*beforeExec)() = nullptr;
};

// Options that only set the working directory.
inline RunOptions InDirectory(std::string directory) {
  RunOptions options;
  options.workingDirectory = std::move(directory);
  return options;
}

// Runs the built vorlo with `args` (after the program name) and collects
// both output streams and the exit status.
RunResult RunVorlo(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs any program, argv[0] included.
RunResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                     const RunOptions& options = {});

// The log entries' lines with the "YYYY/MM/DD hh:mm:ss " prefix removed.
// A line without a valid prefix is kept whole and marked with "!! " in front,
// so a comparison shows it; `prefixless` lists the 0-based line numbers that
// are allowed to lack it (later lines of a multi-line entry).
std::vector<std::string> LogLines(const std::string& standardError,
                                  const std::vector<size_t>& prefixless = {});

// The path of a file in the source tree, e.g. "examples/song.yaml".
std::string SourcePath(const std::string& relative);

}  // namespace vorlo::testing
