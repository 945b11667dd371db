#include "lib/audio/scale.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/cores.h"
#include "lib/audio/helper_threads.h"

namespace vorlo::audio {

#if defined(__SSE2__)

// Written out in SSE2 (part of every x86-64) so that the loop is vectorised
// at any optimisation level; each product is the scalar one, bit for bit.
void Scale(std::span<double> samples, double scale) {
  const __m128d factor = _mm_set1_pd(scale);
  double* data = samples.data();
  const size_t n = samples.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_pd(data + i, _mm_mul_pd(_mm_loadu_pd(data + i), factor));
    _mm_storeu_pd(data + i + 2, _mm_mul_pd(_mm_loadu_pd(data + i + 2), factor));
  }
  for (; i < n; ++i) data[i] *= scale;
}

#else

void Scale(std::span<double> samples, double scale) {
  for (double& sample : samples) sample *= scale;
}

#endif

void ScaleInParallel(std::span<double> samples, double scale) {
  ForEachShare(samples.size(), passThreads(samples.size()), [&](unsigned, size_t begin, size_t end) {
    Scale(samples.subspan(begin, end - begin), scale);
  });
}

}  // namespace vorlo::audio
