#include "lib/config/load_song.h"

#include "lib/config/decoding/song_decoder.h"
#include "lib/platform/file_error.h"
#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return content.error();
  auto song = detail::DecodeSong(content.value());
  if (!song.ok()) return Error{LoadErrorText(song.error())};
  return std::move(song.value());
}

MarkedSong LoadMarkedSong(const std::string& filename, SongText shown) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) {
    const Error& error = content.error();
    MarkedSong failed;
    failed.failure = LoadFailure::Whole(
        error.operation.empty() ? error.text
                                : platform::FileError(error.operation, Shown(filename, shown), error.code).text,
        error.code);
    return failed;
  }
  return detail::DecodeMarkedSong(content.value(), shown);
}

}  // namespace vorlo::config
