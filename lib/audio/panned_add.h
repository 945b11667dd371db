#pragma once

#include <cstddef>

namespace vorlo::audio::detail {

// Adds a mono tone into `count` interleaved stereo frames: tone[i] ×
// leftGain to the left sample of frame i and tone[i] × rightGain to its
// right, each product rounded before the sum.
void addPanned(double* frames, const double* tone, size_t count, double leftGain, double rightGain);

}  // namespace vorlo::audio::detail
