#include "lib/config/parser.h"

#include "lib/config/song_decoder.h"
#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return content.error();
  return detail::DecodeSong(content.value());
}

MarkedSong LoadMarkedSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) {
    MarkedSong failed;
    failed.faults.push_back({0, content.error().text});
    return failed;
  }
  return detail::DecodeMarkedSong(content.value());
}

}  // namespace vorlo::config
