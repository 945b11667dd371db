/*
 * Runs vorlo inside the test process, handing RunVorlo two Captures as its streams and reading
 * them back afterwards. Scoped guards switch the working directory and standard output for the
 * run; both belong to the whole process, so runs must not overlap on several threads.
 */
#include "tests/support/run_in_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cmd/vorlo/run.h"
#include "tests/support/capture.h"

namespace vorlo::testing {
namespace {

// Points `fd` at `target` until the object goes away.
class Redirect {
 public:
  // The old target is duplicated first, since dup2 closes what `fd` referred to.
  Redirect(int fd, int target) : fd_(fd), saved_(::dup(fd)) { ::dup2(target, fd); }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

// Works in `directory` (if not empty) until the object goes away.
class WorkIn {
 public:
  explicit WorkIn(const std::string& directory) {
    if (directory.empty()) return;
    // Held as a descriptor, so fchdir needs no path to return; -1 means there is nothing to
    // restore.
    saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::chdir(directory.c_str()) != 0) ADD_FAILURE() << "cannot work in " << directory;
  }
  ~WorkIn() {
    if (saved_ < 0) return;
    if (::fchdir(saved_) != 0) ADD_FAILURE() << "cannot return to the test's directory";
    ::close(saved_);
  }
  WorkIn(const WorkIn&) = delete;
  WorkIn& operator=(const WorkIn&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

RunResult RunInProcess(const std::vector<std::string>& args, const RunOptions& options) {
  // ADD_FAILURE does not stop the function: the run still goes ahead, without the hooks.
  if (options.beforeExec != nullptr || options.unprivileged) {
    ADD_FAILURE() << "an in-process run has no child to prepare: spawn it instead";
  }
  const Capture out;
  const Capture err;
  RunResult result;
  {
    const WorkIn workIn(options.workingDirectory);
    // Anything written to the process's own standard output shows too.
    const Redirect standardOutput(STDOUT_FILENO, out.stream().fd);
    std::vector<std::string> argv{options.argv0};
    argv.insert(argv.end(), args.begin(), args.end());
    result.exitStatus = RunVorlo(argv, out.stream(), err.stream());
  }
  result.standardOutput = out.Text();
  result.standardError = err.Text();
  return result;
}

}  // namespace vorlo::testing
