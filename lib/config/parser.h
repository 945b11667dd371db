#pragma once

#include <string>

#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config {

// Reads the song file at `filename` (used as given) and decodes its first
// YAML document into a new Song. The error text is final: a file-operation
// error, a "yaml: ..." syntax fault, or "yaml: unmarshal errors:" with one
// indented line per fault.
Result<schema::Song> LoadSong(const std::string& filename);

}  // namespace vorlo::config
