#pragma once

#include <string>

#include "lib/config/marked_song.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config {

// Reads the song file at `filename` (used as given) and decodes its first
// YAML document into a new Song. The error text is final: a file-operation
// error, a "yaml: ..." syntax fault, or "yaml: unmarshal errors:" with one
// indented line per fault.
Result<schema::Song> LoadSong(const std::string& filename);

// LoadSong for tools that point into the file: the same reading and decoding,
// giving the song with the lines of its keys and entries, or the faults of
// LoadSong's error one by one, with the song's text and the path in them
// shown as `shown` says.
MarkedSong LoadMarkedSong(const std::string& filename, SongText shown);

}  // namespace vorlo::config
