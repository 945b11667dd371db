#pragma once

#include <unistd.h>

namespace vorlo::platform {

// A stream a program writes to, by its descriptor: one of the process's
// standard streams, or whatever a caller gives it in their place.
struct OutputStream {
  int fd;
};

inline constexpr OutputStream kStandardOutput{STDOUT_FILENO};
inline constexpr OutputStream kStandardError{STDERR_FILENO};

// A closed standard stream would give its number to the next file opened,
// and what is meant for the stream would then land in that file. Each such
// place is held by /dev/null opened for reading only, so writes to it still
// fail as they do on the closed stream.
void HoldStandardStreams();

// A file-size limit or a reader that has gone away would otherwise end the
// process by a signal, with nothing said; ignored, they make the write fail
// instead, and the program reports it or goes on.
void ReportFailedWritesAsErrors();

}  // namespace vorlo::platform
