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
  // Whether the child gives up root for uid and gid 65534 before it starts
  // (tests run as root, which may read and write any file); it exits with
  // 126 if it cannot.
  bool unprivileged = false;
};

// Options that only set the working directory.
inline RunOptions InDirectory(std::string directory) {
  RunOptions options;
  options.workingDirectory = std::move(directory);
  return options;
}

// Runs the built vorlo as a process of its own with `args` (after the
// program name) and collects both output streams and the exit status.
RunResult SpawnVorlo(const std::vector<std::string>& args, const RunOptions& options = {});

// Empty when an unprivileged child can run the built vorlo, otherwise why
// it cannot (a directory on its path may be closed to uid 65534).
std::string WhyUnprivilegedRunsFail();

// Runs any program, argv[0] included.
RunResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                     const RunOptions& options = {});

// The path of a file in the source tree, e.g. "examples/song.yaml".
std::string SourcePath(const std::string& relative);

}  // namespace vorlo::testing
