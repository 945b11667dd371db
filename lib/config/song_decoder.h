#pragma once

#include <string_view>

#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Decodes the first YAML document of `bytes` into a new Song: the whole of
// LoadSong after the file is read. The error text is final.
Result<schema::Song> DecodeSong(std::string_view bytes);

}  // namespace vorlo::config::detail
