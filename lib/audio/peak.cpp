/*
 * Finds the largest magnitude in a run of samples, on one thread or several, and works out what
 * normalising makes of it. The parallel form gives each share its own slot and then runs the
 * single-threaded search over the slots.
 */
#include "lib/audio/peak.h"

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/cores.h"
#include "lib/audio/helper_threads.h"

namespace vorlo::audio {

#if defined(__SSE2__)

// Written out in SSE2 (part of every x86-64): the compiler will not
// vectorise comparisons that may meet NaN.
double PeakMagnitude(std::span<const double> samples) {
  // Running maxima in several lanes, folded at the end.
  const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  __m128d lanes[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  const double* data = samples.data();
  const size_t n = samples.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int lane = 0; lane < 4; ++lane) {
      const __m128d absVal = _mm_and_pd(_mm_loadu_pd(data + i + 2 * lane), magnitudeMask);
      // _mm_max_pd returns its second operand when either is NaN, so the running maximum must come
      // second. Swapped, a NaN would replace it.
      lanes[lane] = _mm_max_pd(absVal, lanes[lane]);  // absVal > max ? absVal : max; NaN never wins
    }
  }
  alignas(16) double folded[8];
  for (int lane = 0; lane < 4; ++lane) _mm_store_pd(folded + 2 * lane, lanes[lane]);
  double maxVal = 0.0;
  for (double value : folded) maxVal = value > maxVal ? value : maxVal;
  // Takes the up to seven samples left over: of 19, the lanes cover 16 and this loop 3.
  for (; i < n; ++i) {
    const double absVal = std::fabs(data[i]);
    if (absVal > maxVal) maxVal = absVal;
  }
  return maxVal;
}

#else

double PeakMagnitude(std::span<const double> samples) {
  double maxVal = 0.0;
  for (double sample : samples) {
    const double absVal = std::fabs(sample);
    if (absVal > maxVal) maxVal = absVal;
  }
  return maxVal;
}

#endif

double PeakMagnitudeInParallel(std::span<const double> samples) {
  const unsigned threads = passThreads(samples.size());
  if (threads == 1) return PeakMagnitude(samples);
  std::vector<double> peaks(threads, 0.0);
  ForEachShare(samples.size(), threads, [&](unsigned share, size_t begin, size_t end) {
    // Each share writes only its own element, so no lock is needed, and an empty share leaves 0.
    peaks[share] = PeakMagnitude(samples.subspan(begin, end - begin));
  });
  return PeakMagnitude(peaks);
}

// Infinity times the factor 0 would be NaN, so that case is answered directly.
double ScaledPeak(double peak, double scale) { return std::isinf(peak) ? 0.0 : peak * scale; }

}  // namespace vorlo::audio
