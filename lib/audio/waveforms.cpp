#include "lib/audio/waveforms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "lib/audio/sample_loop.h"

// The loops below are written so that the compiler turns them into SIMD code
// on any target: no calls, no branches, integers only as 32-bit counters and
// as bit patterns. Every operation is rounded on its own, so the vector lanes
// and the scalar remainder give the same bits on every machine.

namespace vorlo::audio::detail {
namespace {

// Adding and subtracting 1.5 × 2^52 rounds a double of magnitude below 2^51
// to the nearest integer; the sum's low mantissa bits hold that integer.
constexpr double roundingShift = 0x1.8p52;
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
// π/2 in four parts; the first three have 24 significant bits, so their
// products with a quadrant count below 2^29 are exact.
constexpr double piOver2Part1 = 0x1.921fb6p+0;
constexpr double piOver2Part2 = -0x1.777a5cp-25;
constexpr double piOver2Part3 = -0x1.ee59dap-50;
constexpr double piOver2Part4 = 0x1.98a2e03707345p-77;
// The fast sine serves arguments whose quadrant count stays below 2^29.
constexpr double fastSineLimit = 0x1p28 * 3.14;
// Below 2^51 the rounding shift works; at and above 2^52 every double is whole.
constexpr double fastFloorLimit = 0x1p51;

// Minimax polynomials on [−π/4, π/4], accurate to under one unit in the last place.
inline double sinKernel(double r) {
  const double z = r * r;
  const double v = z * r;
  const double p = 8.33333333332248946124e-03 +
                   z * (-1.98412698298579493134e-04 +
                        z * (2.75573137070700676789e-06 +
                             z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
  return r + v * (-1.66666666666666324348e-01 + z * p);
}

inline double cosKernel(double r) {
  const double z = r * r;
  const double p =
      z * (4.16666666666666019037e-02 +
           z * (-1.38888888888741095749e-03 +
                z * (2.48015872894767294178e-05 +
                     z * (-2.75573143513906633035e-07 +
                          z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + z * p);
}

// x less a whole number k of quarter turns: the remainder r in [−π/4, π/4]
// and the quadrant k mod 4 (in the low bits).
struct Reduced {
  double r;
  uint64_t quadrant;
};

inline Reduced reduce(double x) {
  const double shifted = x * twoOverPi + roundingShift;
  const double k = shifted - roundingShift;
  return {(((x - k * piOver2Part1) - k * piOver2Part2) - k * piOver2Part3) - k * piOver2Part4,
          std::bit_cast<uint64_t>(shifted)};
}

// `odd` in odd quadrants, else `even`, negated in quadrants 2 and 3. Selected
// by masks rather than by comparing 64-bit integers, which SSE2 lacks.
inline double byQuadrant(uint64_t quadrant, double odd, double even) {
  const uint64_t isOdd = 0 - (quadrant & 1);
  const uint64_t value =
      (std::bit_cast<uint64_t>(odd) & isOdd) | (std::bit_cast<uint64_t>(even) & ~isOdd);
  return std::bit_cast<double>(value ^ ((quadrant & 2) << 62));
}

// sin(x) for |x| below fastSineLimit: the cosine kernel in odd quadrants,
// the sine kernel in even ones.
inline double fastSine(double x) {
  const Reduced reduced = reduce(x);
  return byQuadrant(reduced.quadrant, cosKernel(reduced.r), sinKernel(reduced.r));
}

// A number with the sign of fastSine(x), and 0 exactly where it is 0,
// without either kernel: on [−π/4, π/4] the cosine kernel is above 0.7 and
// the sine kernel is r plus less than a tenth of r against it, so it has
// r's sign and is 0 only for r = 0.
inline double fastSineSign(double x) {
  const Reduced reduced = reduce(x);
  return byQuadrant(reduced.quadrant, 1.0, reduced.r);
}

// floor(y) for |y| below fastFloorLimit.
inline double fastFloor(double y) {
  const double rounded = (y + roundingShift) - roundingShift;
  return rounded > y ? rounded - 1.0 : rounded;
}

// The largest |t × scale| over the whole note: t grows with i, so it is met
// at the note's last sample. Not finite when scale is not.
double largestArgument(NotePart part, double sampleRateInv, double scale) {
  if (part.noteSamples == 0) return 0;
  return std::abs(static_cast<double>(part.noteSamples - 1) * sampleRateInv * scale);
}

// The vector loops, one run of at most 2^30 samples from index `base`.
VORLO_SAMPLE_LOOP void sineRun(double* dst, double base, int32_t count, double sampleRateInv,
                               double twoPiFreq, double amplitude) {
  for (int32_t j = 0; j < count; ++j) {
    const double t = (base + j) * sampleRateInv;
    dst[j] = fastSine(t * twoPiFreq) * amplitude;
  }
}

VORLO_SAMPLE_LOOP void squareRun(double* dst, double base, int32_t count, double sampleRateInv,
                                 double twoPiFreq, double amplitude) {
  for (int32_t j = 0; j < count; ++j) {
    const double t = (base + j) * sampleRateInv;
    dst[j] = fastSineSign(t * twoPiFreq) > 0 ? amplitude : -amplitude;
  }
}

// s = 2 × (x − floor(x + 0.5)) with x = t × freq.
inline double sawPhase(double base, int32_t j, double sampleRateInv, double freq) {
  const double x = (base + j) * sampleRateInv * freq;
  return 2 * (x - fastFloor(x + 0.5));
}

VORLO_SAMPLE_LOOP void sawRun(double* dst, double base, int32_t count, double sampleRateInv,
                              double freq, double amplitude) {
  for (int32_t j = 0; j < count; ++j) dst[j] = sawPhase(base, j, sampleRateInv, freq) * amplitude;
}

VORLO_SAMPLE_LOOP void triangleRun(double* dst, double base, int32_t count, double sampleRateInv,
                                   double freq, double amplitude) {
  for (int32_t j = 0; j < count; ++j) {
    dst[j] = (2 * std::abs(sawPhase(base, j, sampleRateInv, freq)) - 1) * amplitude;
  }
}

// Calls run(out + begin, first + begin, count, ...) over `out` in runs that
// fit 32-bit counters; the sum of the index and a counter is exact below 2^53.
template <typename Run>
void inRuns(std::span<double> out, size_t first, Run run, double sampleRateInv, double scale,
            double amplitude) {
  constexpr size_t runLength = size_t{1} << 30;
  for (size_t begin = 0; begin < out.size(); begin += runLength) {
    run(out.data() + begin, static_cast<double>(first + begin),
        static_cast<int32_t>(std::min(runLength, out.size() - begin)), sampleRateInv, scale,
        amplitude);
  }
}

// Outside the fast routines' range (or for a frequency that is not finite)
// the library's own functions serve, sample by sample.
double libraryPhase(size_t i, double sampleRateInv, double freq) {
  const double x = static_cast<double>(i) * sampleRateInv * freq;
  return 2 * (x - std::floor(x + 0.5));
}

}  // namespace

void sineWave(std::span<double> out, NotePart part, double sampleRateInv, double twoPiFreq, double amplitude) {
  if (largestArgument(part, sampleRateInv, twoPiFreq) < fastSineLimit) {
    return inRuns(out, part.first, sineRun, sampleRateInv, twoPiFreq, amplitude);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = std::sin(static_cast<double>(part.first + i) * sampleRateInv * twoPiFreq) * amplitude;
  }
}

void squareWave(std::span<double> out, NotePart part, double sampleRateInv, double twoPiFreq, double amplitude) {
  if (largestArgument(part, sampleRateInv, twoPiFreq) < fastSineLimit) {
    return inRuns(out, part.first, squareRun, sampleRateInv, twoPiFreq, amplitude);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = std::sin(static_cast<double>(part.first + i) * sampleRateInv * twoPiFreq) > 0 ? amplitude : -amplitude;
  }
}

void sawWave(std::span<double> out, NotePart part, double sampleRateInv, double freq, double amplitude) {
  if (largestArgument(part, sampleRateInv, freq) + 0.5 < fastFloorLimit) {
    return inRuns(out, part.first, sawRun, sampleRateInv, freq, amplitude);
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] = libraryPhase(part.first + i, sampleRateInv, freq) * amplitude;
}

void triangleWave(std::span<double> out, NotePart part, double sampleRateInv, double freq, double amplitude) {
  if (largestArgument(part, sampleRateInv, freq) + 0.5 < fastFloorLimit) {
    return inRuns(out, part.first, triangleRun, sampleRateInv, freq, amplitude);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = (2 * std::abs(libraryPhase(part.first + i, sampleRateInv, freq)) - 1) * amplitude;
  }
}

}  // namespace vorlo::audio::detail
