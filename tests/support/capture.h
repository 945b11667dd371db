#pragma once

#include <string>

#include "lib/platform/log.h"
#include "lib/platform/standard_streams.h"

namespace vorlo::testing {

// An anonymous file that takes what is written to it, to hand a run as one
// of its streams and read back afterwards.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  platform::OutputStream stream() const { return {fd_}; }
  // Everything written so far.
  std::string Text() const;

 private:
  int fd_;
};

// What the log (platform::Log and WriteToStandardError) takes while the
// object lives.
class LogCapture {
 public:
  std::string Text() const { return capture_.Text(); }

 private:
  Capture capture_;
  platform::LogTo logTo_{capture_.stream()};
};

}  // namespace vorlo::testing
