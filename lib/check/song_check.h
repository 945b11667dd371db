#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/check/diagnostic.h"
#include "lib/config/marks/song_marks.h"

namespace vorlo::check {

// A song file as the checker read it.
struct SongReport {
  config::MarkedSong loaded;  // the song with its marks, or why it did not load
  // Everything to say about the song. A song that fails to load gives its
  // load faults, each type fault with a note on how to write its value where
  // that is plain (among its notes), then warnings of the keys, instruments and notes of what
  // decoding read past them, by line. One that loads gives, first, each
  // reason the renderer would refuse it, in the renderer's order; then
  // warnings of what would play otherwise than it reads, by line.
  std::vector<Diagnostic> diagnostics;
  // The name of the WAV file vorlo would write, for a song it would render,
  // and where the song's name is written (line 0 when it has none).
  std::optional<std::string> outputFile;
  config::TextSpan namePlace;
};

// The diagnostics of a song as loaded.
std::vector<Diagnostic> DiagnosticsOf(const config::MarkedSong& loaded);

// The report of a song already read, as CheckSong makes it of a file.
SongReport ReportOf(config::MarkedSong loaded);

// The song file at `path`, read as vorlo reads it, with as much of each
// place as `detail` says. Running out of memory is an error of its own.
SongReport CheckSong(const std::string& path, config::MarkDetail detail);

}  // namespace vorlo::check
