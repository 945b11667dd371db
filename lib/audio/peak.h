#pragma once

#include <span>

namespace vorlo::audio {

// The largest magnitude among `samples`, 0 for none. A NaN never counts:
// each magnitude replaces the largest so far only when it is greater. The
// largest magnitude is the same whatever order the samples are compared in,
// so the peaks of parts combine into the peak of the whole.
double PeakMagnitude(std::span<const double> samples);

// The same, in shares on several threads (see passThreads).
double PeakMagnitudeInParallel(std::span<const double> samples);

// The peak of samples whose peak was `peak` once each has been multiplied
// by `scale`, the normalising factor 0.9 ÷ `peak`: rounding keeps the order
// of magnitudes, so the largest product is that of the largest sample. An
// infinite peak gives a factor of 0, which leaves 0 (the infinite samples
// become NaN, the others 0).
double ScaledPeak(double peak, double scale);

}  // namespace vorlo::audio
