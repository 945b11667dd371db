/*
 * Reads a song file whole and passes its text to the decoder, either plainly or with marks. The
 * plain path turns a failure into its final text, while the marked path keeps it as data.
 */
#include "lib/config/load_song.h"

#include "lib/config/decoding/song_decoder.h"
#include "lib/platform/fs.h"

namespace vorlo::config {

Result<schema::Song> LoadSong(const std::string& filename) {
  auto content = platform::ReadFile(filename);
  // Returned as it is, without the "yaml: " that decoding faults get.
  if (!content.ok()) return content.error();
  return LoadSongText(content.value());
}

Result<schema::Song> LoadSongText(std::string_view text) {
  auto song = detail::DecodeSong(text);
  if (!song.ok()) return Error{LoadErrorText(song.error())};
  return std::move(song.value());
}

MarkedSong LoadMarkedSong(const std::string& filename, MarkDetail detail) {
  auto content = platform::ReadFile(filename);
  if (!content.ok()) return UnreadSong(content.error(), filename);
  return LoadMarkedSongText(content.value(), detail);
}

MarkedSong LoadMarkedSongText(std::string_view text, MarkDetail detail) {
  return detail::DecodeMarkedSong(text, detail);
}

MarkedSong UnreadSong(const Error& error, const std::string& filename) {
  MarkedSong failed;
  // An error that names no operation is kept as its text alone; Whole keeps "yaml: " off both
  // forms.
  failed.failure = LoadFailure::Whole(error.operation.empty()
                                          ? LoadFault::Problem(error.text)
                                          : LoadFault::FileOperation(error.operation, filename, error.code));
  return failed;
}

}  // namespace vorlo::config
