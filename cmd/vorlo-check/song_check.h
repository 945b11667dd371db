#pragma once

#include <string>
#include <vector>

#include "cmd/vorlo-check/diagnostic.h"

namespace vorlo::check {

// Everything to say about the song file at `path`, read as vorlo reads it.
// A song that fails to load gives its load faults alone. One that loads
// gives, first, each reason the renderer would refuse it, in the renderer's
// order; then warnings of what would play otherwise than it reads, by line.
std::vector<Diagnostic> CheckSong(const std::string& path);

}  // namespace vorlo::check
