#pragma once

#include <string_view>

#include "lib/config/load_fault.h"
#include "lib/config/marked_song.h"
#include "lib/config/shown_text.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Decodes the first YAML document of `bytes` into a new Song: the whole of
// LoadSong after the file is read.
Result<schema::Song, LoadFailure> DecodeSong(std::string_view bytes);

// The same decoding, with marks when it succeeds, showing the song's text in
// its faults as `shown` says.
MarkedSong DecodeMarkedSong(std::string_view bytes, SongText shown);

}  // namespace vorlo::config::detail
