/*
 * Starts a program as a child process, collects both of its output streams through pipes and
 * reports its exit status and peak memory. The parent reads until both streams end and only then
 * waits for the child. In the child, setup failures end in the exit codes 126 or 127, which
 * callers see like any other status.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vorlo::testing {
namespace {

// Both pipes are polled together, because a child blocked on one full pipe would never finish the
// other if they were read in turn.
void DrainBoth(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, a hang-up too: it returns the remaining bytes first and then 0,
      // which closes the pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips entries with a negative descriptor.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// In the child: uid and gid 65534 with no supplementary groups.
void DropPrivileges() {
  if (::geteuid() != 0) return;
  // Groups go before the user id, since without root the process could no longer change them.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
      ::setresuid(65534, 65534, 65534) != 0) {
    ::_exit(126);
  }
}

}  // namespace

RunResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                     const RunOptions& options) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the raw pipe ends out of the new program; the copies dup2 makes on 1 and 2
  // lack the flag and survive.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};

  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(127);
    // The hook runs in the new working directory and before privileges are dropped, so it can
    // still do what needs root.
    if (options.beforeExec != nullptr) options.beforeExec();
    if (options.unprivileged) DropPrivileges();
    std::vector<char*> childArgv;
    for (const std::string& arg : argv) childArgv.push_back(const_cast<char*>(arg.c_str()));
    childArgv.push_back(nullptr);
    ::execv(path.c_str(), childArgv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  RunResult result;
  // End of file comes only once every write end is closed, so the parent must have closed its own
  // by now. Waiting first could hang on a child stuck at a full pipe.
  DrainBoth(outPipe[0], errPipe[0], result.standardOutput, result.standardError);
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // A child killed by a signal keeps the default of -1.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.peakResidentKiB = usage.ru_maxrss;
  return result;
}

RunResult SpawnVorlo(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> argv{options.argv0};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(VORLO_BINARY, argv, options);
}

std::string WhyUnprivilegedRunsFail() {
  RunOptions unprivileged;
  unprivileged.unprivileged = true;
  const RunResult result = SpawnVorlo({"-help"}, unprivileged);
  // DropPrivileges exits with 126, which tells this case from a program that could not start.
  if (result.exitStatus == 126) return "could not drop privileges";
  if (result.exitStatus != 0) return "uid 65534 cannot run " VORLO_BINARY " (a directory on its path is closed to it)";
  return "";
}

std::string SourcePath(const std::string& relative) { return std::string(VORLO_SOURCE_DIR) + "/" + relative; }

}  // namespace vorlo::testing
