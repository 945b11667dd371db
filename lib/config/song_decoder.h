#pragma once

#include <string_view>

#include "lib/config/marked_song.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Decodes the first YAML document of `bytes` into a new Song: the whole of
// LoadSong after the file is read. The error text is final.
Result<schema::Song> DecodeSong(std::string_view bytes);

// The same decoding, with marks when it succeeds and the faults one by one
// when it does not, showing the song's text in them as `shown` says.
MarkedSong DecodeMarkedSong(std::string_view bytes, SongText shown);

}  // namespace vorlo::config::detail
