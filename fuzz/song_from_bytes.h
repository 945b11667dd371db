#pragma once

#include <string_view>

#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::fuzz {

// Decodes `bytes` exactly as the loader decodes a song file's content.
Result<schema::Song> SongFromBytes(std::string_view bytes);

}  // namespace vorlo::fuzz
