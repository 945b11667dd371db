#include "lib/audio/pcm16.h"

#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlo::audio::detail {
namespace {

constexpr double fullScale = 32767.0;

int16_t toPCM16(double sample) {
  if (sample > 1.0) {
    sample = 1.0;
  } else if (sample < -1.0) {
    sample = -1.0;
  }
  if (std::isnan(sample)) return 0;
  return static_cast<int16_t>(sample * fullScale);
}

int16_t littleEndian(int16_t value) {
  if constexpr (std::endian::native == std::endian::big) {
    const auto bits = static_cast<uint16_t>(value);
    return static_cast<int16_t>(static_cast<uint16_t>((bits >> 8) | (bits << 8)));
  }
  return value;
}

#if defined(__SSE2__)

// The conversion is written out in SSE2 (part of every x86-64), because the
// compiler will not vectorise comparisons that may meet NaN. Each operation
// is the exact counterpart of the scalar formula, so results match bit for bit.

// Two samples to two 32-bit values, as toPCM16 does.
inline __m128i toPCM32Pair(const double* samples) {
  __m128d sample = _mm_loadu_pd(samples);
  sample = _mm_min_pd(_mm_set1_pd(1.0), sample);    // 1 < s ? 1 : s; NaN passes
  sample = _mm_max_pd(_mm_set1_pd(-1.0), sample);   // -1 > s ? -1 : s; NaN passes
  sample = _mm_and_pd(sample, _mm_cmpord_pd(sample, sample));  // NaN becomes 0
  return _mm_cvttpd_epi32(_mm_mul_pd(sample, _mm_set1_pd(fullScale)));
}

#endif

}  // namespace

void toPCM16(std::span<const double> samples, int16_t* out) {
  const double* data = samples.data();
  const size_t n = samples.size();
  size_t i = 0;
#if defined(__SSE2__)
  // x86 is little-endian, so the values go out as they are.
  for (; i + 8 <= n; i += 8) {
    const __m128i low = _mm_unpacklo_epi64(toPCM32Pair(data + i), toPCM32Pair(data + i + 2));
    const __m128i high = _mm_unpacklo_epi64(toPCM32Pair(data + i + 4), toPCM32Pair(data + i + 6));
    // Every value lies within ±32767, so the saturating pack never saturates.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
  }
#endif
  for (; i < n; ++i) out[i] = littleEndian(toPCM16(data[i]));
}

}  // namespace vorlo::audio::detail
