#include "lib/platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "lib/platform/file_error.h"

namespace vorlo::platform {

Result<FileInfo> Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileError("stat", path, errno);
  return FileInfo{S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size)};
}

namespace {

// Where the parent of the path that ends at `end` ends: the trailing "/"
// characters and the last component are dropped, and so is the one "/" before
// it. Zero when no parent is left.
size_t ParentEnd(const std::string& path, size_t end) {
  while (end > 0 && path[end - 1] == '/') --end;
  while (end > 0 && path[end - 1] != '/') --end;
  return end > 1 ? end - 1 : 0;
}

}  // namespace

// Each path is looked up from the whole one towards the root, until one exists
// or no parent is left; then the missing ones are made from the top down. The
// paths are prefixes of one buffer, ended in place, so a path of many
// components costs one copy of it and a list of where its parents end.
MaybeError MkdirAll(const std::string& path, mode_t mode) {
  std::string prefix = path;
  auto at = [&](size_t end) {
    prefix[end] = '\0';
    return prefix.c_str();
  };
  auto restore = [&](size_t end) {
    if (end < path.size()) prefix[end] = path[end];
  };

  std::vector<size_t> missing;
  for (size_t end = path.size();;) {
    struct stat st {};
    const bool exists = ::stat(at(end), &st) == 0;
    restore(end);
    if (exists) {
      if (S_ISDIR(st.st_mode)) break;
      return FileError("mkdir", std::string_view(path).substr(0, end), ENOTDIR);
    }
    missing.push_back(end);
    end = ParentEnd(path, end);
    if (end == 0) break;
  }

  for (auto end = missing.rbegin(); end != missing.rend(); ++end) {
    if (::mkdir(at(*end), mode) != 0) {
      const int code = errno;
      struct stat st {};
      const bool madeMeanwhile = ::lstat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      restore(*end);
      if (!madeMeanwhile) return FileError("mkdir", std::string_view(path).substr(0, *end), code);
    }
    restore(*end);
  }
  return std::nullopt;
}

namespace {

ssize_t ReadRetrying(int fd, char* into, size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, into, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileError("open", path, errno);

  const size_t limit = static_cast<size_t>(kMaxReadSize);
  constexpr size_t kChunk = size_t{1} << 16;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && st.st_size > kMaxReadSize) {
    ::close(fd);
    return FileError("read", path, EFBIG);
  }
  std::string content;
  // A regular file's size is known, so the one byte more lets the read that
  // finds its end go without growing the buffer.
  content.reserve(regular && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : kChunk);

  // The buffer doubles as it fills but never grows past the limit, however
  // endless the input (a device such as /dev/zero, a pipe): once it is full,
  // a single further byte means the file is too large.
  int failure = 0;
  size_t used = 0;
  for (;;) {
    if (used == content.size()) {
      if (used == limit) {
        char probe;
        ssize_t got = ReadRetrying(fd, &probe, 1);
        if (got != 0) failure = got > 0 ? EFBIG : errno;
        break;
      }
      content.resize(std::min(limit, std::max(content.capacity(), 2 * used)));
    }
    ssize_t got = ReadRetrying(fd, content.data() + used, content.size() - used);
    if (got < 0) failure = errno;
    if (got <= 0) break;
    used += static_cast<size_t>(got);
  }
  ::close(fd);
  if (failure != 0) return FileError("read", path, failure);
  content.resize(used);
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
