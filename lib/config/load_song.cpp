#include "lib/config/load_song.h"

#include "lib/config/decoding/song_decoder.h"
#include "lib/platform/file_error.h"
#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return content.error();
  return LoadSongText(content.value());
}

Result<schema::Song> LoadSongText(std::string_view text) {
  auto song = detail::DecodeSong(text);
  if (!song.ok()) return Error{LoadErrorText(song.error())};
  return std::move(song.value());
}

MarkedSong LoadMarkedSong(const std::string& filename, SongText shown) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return UnreadSong(content.error(), filename, shown);
  return LoadMarkedSongText(content.value(), shown);
}

MarkedSong LoadMarkedSongText(std::string_view text, SongText shown) { return detail::DecodeMarkedSong(text, shown); }

MarkedSong UnreadSong(const Error& error, const std::string& filename, SongText shown) {
  MarkedSong failed;
  failed.failure = LoadFailure::Whole(
      error.operation.empty() ? error.text
                              : platform::FileError(error.operation, Shown(filename, shown), error.code).text,
      error.code);
  return failed;
}

}  // namespace vorlo::config
