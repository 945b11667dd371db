/*
 * Finds the largest absolute value in one pass, starting at zero, so an empty span gives 0.
 */
#include "tests/support/mix_peak.h"

#include <cmath>

namespace vorlo::testing {

double ScannedPeak(std::span<const double> samples) {
  double peak = 0;
  for (double sample : samples) {
    const double magnitude = std::fabs(sample);
    // A comparison with NaN is false, so it leaves the peak unchanged.
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}

}  // namespace vorlo::testing
