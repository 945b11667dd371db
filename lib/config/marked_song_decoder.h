#pragma once

#include <string_view>

#include "lib/config/marked_song.h"
#include "lib/config/shown_text.h"

namespace vorlo::config::detail {

// DecodeSong with marks when it succeeds, and what it read past the faults
// when it fails, showing the song's text in its faults as `shown` says.
MarkedSong DecodeMarkedSong(std::string_view bytes, SongText shown);

}  // namespace vorlo::config::detail
