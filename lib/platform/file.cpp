/*
 * Owns one descriptor from a successful open to its close, with -1 marking an object that holds
 * none. The path is kept to name the file in write errors.
 */
#include "lib/platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "lib/platform/file_error.h"

namespace vorlo::platform {

Result<OutputFile> OutputFile::Create(const std::string& path, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FileError("open", path, errno);
  return OutputFile(fd, path);
}

// The source is left with -1, so its destructor closes nothing and the descriptor is closed once.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  // Without this test a self-move would close the descriptor and go on holding its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

MaybeError OutputFile::WriteAll(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return FileError("write", path_, errno);
    // A regular file never accepts nothing without an error; treat it as one
    // rather than spin.
    if (written == 0) return FileError("write", path_, EIO);
    // When 300 of 1000 bytes are written, the next round offers the remaining 700.
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return std::nullopt;
}

}  // namespace vorlo::platform
