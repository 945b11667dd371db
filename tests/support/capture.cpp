/*
 * Holds captured output in an anonymous in-memory file; failing to create one fails the test.
 */
#include "tests/support/capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vorlo::testing {

Capture::Capture() : fd_(::memfd_create("vorlo-capture", MFD_CLOEXEC)) {
  if (fd_ < 0) ADD_FAILURE() << "memfd_create failed";
}

Capture::~Capture() { ::close(fd_); }

std::string Capture::Text() const {
  std::string text;
  char buffer[65536];
  for (off_t at = 0;;) {
    // Reading at an explicit offset leaves the file's own offset, where writes continue, unmoved.
    const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
    if (got <= 0) return text;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

}  // namespace vorlo::testing
