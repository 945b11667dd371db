#pragma once

#include <vector>

#include "schema/song_schema.h"

namespace vorlo::fuzz {

// The stereo mix of a song worked out the plain way, one note and one sample
// at a time straight from the beat grid, envelope and waveforms, with
// the standard library's sine: the oracle that the renderer is compared with.
struct ReferenceMix {
  std::vector<double> samples;  // interleaved left, right
  // Per frame: the largest magnitude the notes there could add up to, which
  // scales the rounding allowed between two correct renderings.
  std::vector<double> scale;
  // Per frame: how far a correct rendering may differ because a square or
  // saw note sits on an edge there, where the last bit of the phase decides
  // between the two levels.
  std::vector<double> edge;
};

// For a song the renderer accepts (tempo at least 1 or no beats, pan within
// -1..1, finite volumes) whose frame count is small.
ReferenceMix RenderReference(const schema::Song& song);

}  // namespace vorlo::fuzz
