#pragma once

#include <span>

namespace vorlo::audio {

// Multiplies every sample by `scale`, each by that one factor.
void Scale(std::span<double> samples, double scale);

// The same, in shares on several threads (see passThreads).
void ScaleInParallel(std::span<double> samples, double scale);

}  // namespace vorlo::audio
