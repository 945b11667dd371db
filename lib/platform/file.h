#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "lib/platform/error.h"

namespace vorlo::platform {

// A file open for writing, closed when the object goes away (the result of
// closing is not reported).
class OutputFile {
 public:
  // Opens `path` for reading and writing, creating it with `mode` (under the
  // process's file-creation mask) or truncating it to zero length. An existing
  // file keeps its permission bits. Fails with "open PATH: reason".
  static Result<OutputFile> Create(const std::string& path, mode_t mode);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all of `bytes` at the current position, resuming after partial
  // writes and interruptions. Fails with "write PATH: reason".
  MaybeError WriteAll(std::span<const std::byte> bytes);

 private:
  OutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::string path_;
};

}  // namespace vorlo::platform
