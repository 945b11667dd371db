/*
 * Reads the bytes into a document that keeps its node spans, then decodes it with a marker
 * attached to the result's marks. A reading failure returns early, with neither song set.
 */
#include "lib/config/marked_song_decoder.h"

#include <utility>

#include "lib/config/song_decoder.h"
#include "lib/config/song_marker.h"
#include "lib/config/yaml_reader.h"

namespace vorlo::config::detail {

MarkedSong DecodeMarkedSong(std::string_view bytes, SongText shown) {
  MarkedSong result;
  auto doc = ReadDocument(bytes, NodeSpans::Keep);
  if (!doc.ok()) {
    result.failure = std::move(doc.error());
    return result;
  }
  SongMarker marker(doc.value(), result.marks);
  schema::Song song;
  bool whole = true;
  result.failure = DecodeDocument(doc.value(), shown, &marker, song, whole);
  if (!result.failure) {
    result.song = std::move(song);
  } else if (whole) {
    // The marks are kept here, since they describe this song.
    result.pastFaults = std::move(song);
  } else {
    result.marks = {};  // of a song cut short
  }
  return result;
}

}  // namespace vorlo::config::detail
