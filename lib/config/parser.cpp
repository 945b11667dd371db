/*
 * Reads a file and hands its content to the decoder; a failed read returns before any decoding.
 */
#include "lib/config/parser.h"

#include "lib/config/song_decoder.h"
#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return content.error();
  return detail::DecodeSong(content.value());
}

MarkedSong LoadMarkedSong(const std::string& filename, SongText shown) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) {
    // A file-operation error reads "op path: reason", the path as given.
    const std::string& text = content.error().text;
    // Skips the operation word so the path can be cut out by position: in "open a.yaml: reason",
    // path is 5 and the text resumes at 5 + 6, the colon.
    const size_t path = text.find(' ') + 1;
    MarkedSong failed;
    failed.faults.push_back({0, text.substr(0, path) + Shown(filename, shown) +
                                    text.substr(path + filename.size())});
    return failed;
  }
  return detail::DecodeMarkedSong(content.value(), shown);
}

}  // namespace vorlo::config
