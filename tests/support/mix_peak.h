#pragma once

#include <span>

namespace vorlo::testing {

// The largest magnitude among `samples` by one scan in order; a NaN is
// never the peak.
double ScannedPeak(std::span<const double> samples);

}  // namespace vorlo::testing
