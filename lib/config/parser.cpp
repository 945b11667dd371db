#include "lib/config/parser.h"

#include "lib/config/song_decoder.h"
#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return content.error();
  return detail::DecodeSong(content.value());
}

}  // namespace vorlo::config
