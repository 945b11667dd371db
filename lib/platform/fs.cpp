#include "lib/platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "lib/platform/file_error.h"

namespace vorlo::platform {

Result<FileInfo> Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileError("stat", path, errno);
  return FileInfo{S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size)};
}

MaybeError MkdirAll(const std::string& path, mode_t mode) {
  if (auto info = Stat(path); info.ok()) {
    if (info.value().isDirectory) return std::nullopt;
    return FileError("mkdir", path, ENOTDIR);
  }

  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  size_t parentEnd = end;
  while (parentEnd > 0 && path[parentEnd - 1] != '/') --parentEnd;
  if (parentEnd > 1) {
    if (auto error = MkdirAll(path.substr(0, parentEnd - 1), mode)) return error;
  }

  if (::mkdir(path.c_str(), mode) != 0) {
    int code = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    return FileError("mkdir", path, code);
  }
  return std::nullopt;
}

Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileError("open", path, errno);

  std::string content;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxReadSize) {
    content.reserve(static_cast<size_t>(st.st_size));
  }
  constexpr size_t kChunk = 1 << 16;
  int failure = 0;
  for (;;) {
    if (static_cast<int64_t>(content.size()) > kMaxReadSize) {
      failure = EFBIG;
      break;
    }
    size_t old = content.size();
    content.resize(old + kChunk);
    ssize_t got = ::read(fd, content.data() + old, kChunk);
    if (got < 0 && errno == EINTR) {
      content.resize(old);
      continue;
    }
    if (got < 0) failure = errno;
    content.resize(old + static_cast<size_t>(got > 0 ? got : 0));
    if (got <= 0) break;
  }
  ::close(fd);
  if (failure != 0) return FileError("read", path, failure);
  return content;
}

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string_view part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out.append(parts[i]);
  }
  return out.empty() ? "." : out;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  if (directory.empty()) return CleanPath(name);
  if (name.empty()) return CleanPath(directory);
  std::string joined(directory);
  joined += '/';
  joined.append(name);
  return CleanPath(joined);
}

}  // namespace vorlo::platform
