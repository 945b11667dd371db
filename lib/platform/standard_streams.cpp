/*
 * Readies the process's standard descriptors and its signal handling for later file writes.
 */
#include "lib/platform/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vorlo::platform {

void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opening takes the lowest free number, which is fd itself when going upwards.
    const int held = ::open("/dev/null", O_RDONLY);
    if (held > STDERR_FILENO) ::close(held);
  }
}

void ReportFailedWritesAsErrors() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vorlo::platform
