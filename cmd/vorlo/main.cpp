// vorlo: renders a song file into a 16-bit stereo WAV file.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cmd/vorlo/run.h"

namespace {

// A closed standard stream would give its number to the next file opened,
// and log entries would then land in the song or the WAV file; /dev/null
// holds each such place instead.
void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", O_RDWR);
    if (held > STDERR_FILENO) ::close(held);
  }
}

// A file-size limit or a log reader that has gone away would otherwise end
// the process by a signal with no last entry; ignored, they make the write
// fail instead, and the run reports it (the WAV file) or goes on (the log).
void ReportFailedWritesAsErrors() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  ReportFailedWritesAsErrors();
  HoldStandardStreams();
  const std::string programName = argc > 0 && argv[0] != nullptr ? argv[0] : "vorlo";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return vorlo::RunVorlo(programName, args, vorlo::platform::ErrorStream{});
}
