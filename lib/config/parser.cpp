#include "lib/config/parser.h"

#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return content.error();
  return Error{"yaml: decoding is not built yet"};
}

}  // namespace vorlo::config
