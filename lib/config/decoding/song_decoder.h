#pragma once

#include <string_view>

#include "lib/config/faults/load_fault.h"
#include "lib/config/marks/song_marks.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Decodes the first YAML document of `bytes` into a new Song: the whole of
// LoadSong after the file is read.
Result<schema::Song, LoadFailure> DecodeSong(std::string_view bytes);

// DecodeSong with marks when it succeeds, and what it read past the faults
// when it fails, keeping as much of each place as `detail` says.
MarkedSong DecodeMarkedSong(std::string_view bytes, MarkDetail detail = MarkDetail::Spans);

}  // namespace vorlo::config::detail
