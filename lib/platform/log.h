#pragma once

#include <unistd.h>

#include <string_view>

namespace vorlo::platform {

// The descriptor that the diagnostic log and the option parser's texts are
// written to.
struct ErrorStream {
  int fd = STDERR_FILENO;
};

// Sends Log and WriteToStandardError to `stream` while the object lives,
// so that a run can be given a stream of its own (tests capture it so).
class LogTo {
 public:
  explicit LogTo(const ErrorStream& stream);
  ~LogTo();
  LogTo(const LogTo&) = delete;
  LogTo& operator=(const LogTo&) = delete;

 private:
  int previous_;
};

// Writes one diagnostic entry to the error stream (standard error unless a
// LogTo names another): the local date and time
// ("2024/03/07 09:05:02 "), then the message, then a line break unless the
// message already ends with one. Each entry is one write under a lock, so
// entries from different threads never interleave.
void Log(std::string_view message);

// Writes `text` to the error stream as it is, with no date, time or line
// break added (the option parser's messages and the usage text).
void WriteToStandardError(std::string_view text);

}  // namespace vorlo::platform
