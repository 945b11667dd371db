#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vorlo::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string Join(std::string_view name) const;
  // Writes `content` to Join(name) and returns that path.
  std::string WriteFile(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

// The whole content of a file; fails the current test if it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The permission bits of `path` (following links); fails the current test
// if it cannot be looked up.
mode_t ModeOf(const std::string& path);

}  // namespace vorlo::testing
