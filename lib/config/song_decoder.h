#pragma once

#include <optional>
#include <string_view>

#include "lib/config/load_fault.h"
#include "lib/config/mark_sink.h"
#include "lib/config/node_tree.h"
#include "lib/config/shown_text.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Decodes the first YAML document of `bytes` into a new Song: the whole of
// LoadSong after the file is read.
Result<schema::Song, LoadFailure> DecodeSong(std::string_view bytes);

// Decodes `doc` into `song` and gives the load's failure, if it fails.
// `marks`, when given, is told where the parts of the song are met, and
// decoding reads past the faults that stop the load: after a failure `song`
// then holds what it read past them, unless excessive aliasing cut it short
// (`whole` false). Fault texts show the song's text as `shown` says.
std::optional<LoadFailure> DecodeDocument(const Document& doc, SongText shown, MarkSink* marks,
                                          schema::Song& song, bool& whole);

}  // namespace vorlo::config::detail
