#include "lib/audio/sample_passes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/threads.h"

namespace vorlo::audio::detail {
namespace {

// Such passes are bound by memory bandwidth, not by arithmetic: a share of
// less than 4 MiB is not worth a thread of its own. Shares are many where
// the mix is long, so that a thread the system holds back delays none.
constexpr size_t samplesPerShare = size_t{1} << 19;

// Calls work(share, part) for consecutive parts of `samples` (whole cache
// lines of doubles), on as many threads as there are shares and may run.
template <typename Samples, typename Work>
void inShares(Samples samples, Work work) {
  const size_t shares = std::max<size_t>(1, samples.size() / samplesPerShare);
  const size_t share = (samples.size() / shares + 7) / 8 * 8;
  parallelFor(shares, usableThreads(), [&](unsigned, size_t k) {
    const size_t begin = std::min(samples.size(), k * share);
    const size_t end = k + 1 == shares ? samples.size() : std::min(samples.size(), begin + share);
    work(k, samples.subspan(begin, end - begin));
  });
}

}  // namespace

#if defined(__SSE2__)

// Written out in SSE2 (part of every x86-64): the compiler will not
// vectorise comparisons that may meet NaN.
double peakMagnitude(std::span<const double> samples) {
  // Running maxima in several lanes, folded at the end.
  const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  __m128d lanes[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  const double* data = samples.data();
  const size_t n = samples.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int lane = 0; lane < 4; ++lane) {
      const __m128d absVal = _mm_and_pd(_mm_loadu_pd(data + i + 2 * lane), magnitudeMask);
      lanes[lane] = _mm_max_pd(absVal, lanes[lane]);  // absVal > max ? absVal : max; NaN never wins
    }
  }
  alignas(16) double folded[8];
  for (int lane = 0; lane < 4; ++lane) _mm_store_pd(folded + 2 * lane, lanes[lane]);
  double maxVal = 0.0;
  for (double value : folded) maxVal = value > maxVal ? value : maxVal;
  for (; i < n; ++i) {
    const double absVal = std::fabs(data[i]);
    if (absVal > maxVal) maxVal = absVal;
  }
  return maxVal;
}

#else

double peakMagnitude(std::span<const double> samples) {
  double maxVal = 0.0;
  for (double sample : samples) {
    const double absVal = std::fabs(sample);
    if (absVal > maxVal) maxVal = absVal;
  }
  return maxVal;
}

#endif

double peakInParallel(std::span<const double> samples) {
  std::vector<double> peaks(std::max<size_t>(1, samples.size() / samplesPerShare), 0.0);
  inShares(samples, [&](size_t share, std::span<const double> part) { peaks[share] = peakMagnitude(part); });
  return peakMagnitude(peaks);
}

double scaledPeak(double peak, double scale) { return std::isinf(peak) ? 0.0 : peak * scale; }

void scale(std::span<double> samples, double scale) {
  for (double& sample : samples) sample *= scale;
}

void scaleInParallel(std::span<double> samples, double factor) {
  inShares(samples, [factor](size_t, std::span<double> part) { scale(part, factor); });
}

}  // namespace vorlo::audio::detail
