#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/platform/error.h"

namespace vorlo::platform {

struct FileInfo {
  bool isDirectory = false;
  int64_t size = 0;
};

// Looks a path up, following symbolic links. Fails with "stat PATH: reason".
Result<FileInfo> Stat(const std::string& path);

// Creates `path` and every missing parent with `mode` (under the process's
// file-creation mask). An existing directory is success; an existing
// non-directory fails with "mkdir PATH: not a directory". A failure names the
// first component that could not be made.
MaybeError MkdirAll(const std::string& path, mode_t mode);

// Song files larger than this are refused while they are read.
inline constexpr int64_t kMaxReadSize = int64_t{256} << 20;

// Reads a whole file. Fails with "open PATH: reason" when it cannot be opened
// and "read PATH: reason" when it cannot be read, including "file too large"
// past kMaxReadSize (so an endless file such as /dev/zero ends too).
Result<std::string> ReadFile(const std::string& path);

// Lexical clean-up of a slash-separated path: runs of "/" become one, "."
// components go, ".." removes the component before it where it can, and an
// empty result is ".". The file system is never asked.
std::string CleanPath(std::string_view path);

// The cleaned join of two path parts; an empty part is left out.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace vorlo::platform
