#pragma once

// Loading a song file: reading it whole and decoding its first YAML document
// into a Song, for vorlo's run and for the tools that check songs.

#include <string>
#include <string_view>

#include "lib/config/faults/load_fault.h"
#include "lib/config/marks/song_marks.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config {

// Reads the song file at `filename` (used as given) and decodes its first
// YAML document into a new Song. The error text is final: a file-operation
// error, a "yaml: ..." syntax fault, or "yaml: unmarshal errors:" with one
// indented line per fault.
Result<schema::Song> LoadSong(const std::string& filename);

// LoadSong for tools that point into the file: the same reading and decoding,
// giving the song with the places of its keys and entries, or why it failed
// as data (LoadErrorText gives LoadSong's error text of it), with as much of
// each place as `detail` says.
MarkedSong LoadMarkedSong(const std::string& filename, MarkDetail detail = MarkDetail::Spans);

// The same two loads of a song's text already in memory (a file read by the
// caller, or text that never was a file).
Result<schema::Song> LoadSongText(std::string_view text);
MarkedSong LoadMarkedSongText(std::string_view text, MarkDetail detail = MarkDetail::Spans);

// The MarkedSong of a song file that could not be read (`error`, from
// reading `filename`), as LoadMarkedSong gives it.
MarkedSong UnreadSong(const Error& error, const std::string& filename);

}  // namespace vorlo::config
