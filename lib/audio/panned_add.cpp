#include "lib/audio/panned_add.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vorlo::audio {
namespace {

void addPannedScalar(double* __restrict frames, const double* __restrict tone, size_t begin,
                     size_t count, double leftGain, double rightGain) {
  for (size_t i = begin; i < count; ++i) {
    frames[2 * i] += tone[i] * leftGain;
    frames[2 * i + 1] += tone[i] * rightGain;
  }
}

#if defined(__x86_64__)
// A frame is one vector of two; the compiler's own vectorisation splits and
// rejoins the channels instead. The products and sums are the same as the
// scalar loop's, one rounding each, so every variant gives the same bits.
void addPannedSse2(double* __restrict frames, const double* __restrict tone, size_t count,
                   double leftGain, double rightGain) {
  const __m128d gains = _mm_set_pd(rightGain, leftGain);
  size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m128d pair = _mm_loadu_pd(tone + i);
    double* frame = frames + 2 * i;
    _mm_storeu_pd(frame, _mm_add_pd(_mm_loadu_pd(frame), _mm_mul_pd(_mm_unpacklo_pd(pair, pair), gains)));
    _mm_storeu_pd(frame + 2,
                  _mm_add_pd(_mm_loadu_pd(frame + 2), _mm_mul_pd(_mm_unpackhi_pd(pair, pair), gains)));
  }
  addPannedScalar(frames, tone, i, count, leftGain, rightGain);
}

__attribute__((target("avx2"))) void addPannedAvx2(double* __restrict frames,
                                                   const double* __restrict tone, size_t count,
                                                   double leftGain, double rightGain) {
  const __m256d gains = _mm256_set_pd(rightGain, leftGain, rightGain, leftGain);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d four = _mm256_loadu_pd(tone + i);
    double* frame = frames + 2 * i;
    const __m256d first = _mm256_permute4x64_pd(four, 0x50);   // t0 t0 t1 t1
    const __m256d second = _mm256_permute4x64_pd(four, 0xfa);  // t2 t2 t3 t3
    _mm256_storeu_pd(frame, _mm256_add_pd(_mm256_loadu_pd(frame), _mm256_mul_pd(first, gains)));
    _mm256_storeu_pd(frame + 4,
                     _mm256_add_pd(_mm256_loadu_pd(frame + 4), _mm256_mul_pd(second, gains)));
  }
  addPannedScalar(frames, tone, i, count, leftGain, rightGain);
}

__attribute__((target("avx512f"))) inline void addFourFrames(double* frame, __m512d doubledTone,
                                                             __m512d gains) {
  _mm512_storeu_pd(frame, _mm512_add_pd(_mm512_loadu_pd(frame), _mm512_mul_pd(doubledTone, gains)));
}

// Four frames a vector. The frames before the first whole cache line are
// added one by one, so that no vector of the mix straddles two lines.
__attribute__((target("avx512f"))) void addPannedAvx512(double* __restrict frames,
                                                       const double* __restrict tone, size_t count,
                                                       double leftGain, double rightGain) {
  constexpr uintptr_t line = 64;
  const auto misaligned = reinterpret_cast<uintptr_t>(frames) % line;
  const size_t head = misaligned % (2 * sizeof(double)) != 0
                          ? 0
                          : std::min(count, (line - misaligned) % line / (2 * sizeof(double)));
  addPannedScalar(frames, tone, 0, head, leftGain, rightGain);
  const __m512d gains = _mm512_set_pd(rightGain, leftGain, rightGain, leftGain, rightGain, leftGain,
                                      rightGain, leftGain);
  // Each tone value twice, for the left and the right value of its frame.
  const __m512i firstFour = _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0);
  const __m512i lastFour = _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4);
  size_t i = head;
  for (; i + 8 <= count; i += 8) {
    const __m512d eight = _mm512_loadu_pd(tone + i);
    addFourFrames(frames + 2 * i, _mm512_maskz_permutexvar_pd(0xff, firstFour, eight), gains);
    addFourFrames(frames + 2 * i + 8, _mm512_maskz_permutexvar_pd(0xff, lastFour, eight), gains);
  }
  addPannedScalar(frames, tone, i, count, leftGain, rightGain);
}
#endif

}  // namespace

void addPanned(double* __restrict frames, const double* __restrict tone, size_t count,
               double leftGain, double rightGain) {
#if defined(__x86_64__)
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx512) return addPannedAvx512(frames, tone, count, leftGain, rightGain);
  if (avx2) return addPannedAvx2(frames, tone, count, leftGain, rightGain);
  return addPannedSse2(frames, tone, count, leftGain, rightGain);
#else
  addPannedScalar(frames, tone, 0, count, leftGain, rightGain);
#endif
}

}  // namespace vorlo::audio
