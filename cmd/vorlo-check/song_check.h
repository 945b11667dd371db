#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cmd/vorlo-check/diagnostic.h"

namespace vorlo::check {

struct SongReport {
  // Everything to say about the song. A song that fails to load gives its
  // load faults alone. One that loads gives, first, each reason the renderer
  // would refuse it, in the renderer's order; then warnings of what would
  // play otherwise than it reads, by line.
  std::vector<Diagnostic> diagnostics;
  // The name of the WAV file vorlo would write, for a song it would render,
  // and the line of the song's name (0 when it has none).
  std::optional<std::string> outputFile;
  uint32_t nameLine = 0;
};

// The song file at `path`, read as vorlo reads it.
SongReport CheckSong(const std::string& path);

}  // namespace vorlo::check
