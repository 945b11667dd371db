#include "fuzz/song_from_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lib/config/parser.h"

namespace vorlo::fuzz {

// The loader reads a path, so the bytes go into one in-memory file that is
// rewritten for every input and read back through /proc.
Result<schema::Song> SongFromBytes(std::string_view bytes) {
  static const int fd = ::memfd_create("vorlo-fuzz-song", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::abort();  // the harness itself is broken, not the input
  }
  return config::LoadSong(path);
}

}  // namespace vorlo::fuzz
