#pragma once

#include <span>

namespace vorlo::audio::detail {

// The largest magnitude among `samples`, 0 for none. A NaN never counts:
// each magnitude replaces the largest so far only when it is greater. The
// result does not depend on the order of the comparisons, so the peaks of
// parts combine into the peak of the whole.
double peakMagnitude(std::span<const double> samples);
// The same, in shares on several threads for a long mix.
double peakInParallel(std::span<const double> samples);

// The peak of samples whose peak was `peak` once each is multiplied by
// `scale`, the normalising factor 0.9 ÷ `peak`: rounding keeps the order of
// magnitudes, so the largest product is that of the largest sample. An
// infinite peak gives a factor of 0, which leaves 0 (the infinite samples
// become NaN, the others 0).
double scaledPeak(double peak, double scale);

// Multiplies every sample by `scale`, each by that one factor.
void scale(std::span<double> samples, double scale);
// The same, in shares on several threads for a long mix.
void scaleInParallel(std::span<double> samples, double scale);

}  // namespace vorlo::audio::detail
