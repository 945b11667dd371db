#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/audio/generator.h"

namespace vorlo::audio {
namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double maxFadeSeconds = 0.005;
constexpr double maxFadeFraction = 0.1;

enum class Waveform { kSine, kSquare, kSaw, kTriangle, kNone };

Waveform waveformNamed(const std::string& name) {
  if (name == "sine") return Waveform::kSine;
  if (name == "square") return Waveform::kSquare;
  if (name == "saw") return Waveform::kSaw;
  if (name == "triangle") return Waveform::kTriangle;
  return Waveform::kNone;
}

}  // namespace

std::vector<double> Generator::generateOscillator(const std::string& waveType, double freq,
                                                  double duration, double amplitude) const {
  const double exactSamples = duration * sampleRate;
  if (!(exactSamples >= 1)) return {};
  const int64_t samples = static_cast<int64_t>(exactSamples);

  std::vector<double> output(static_cast<size_t>(samples), 0.0);
  const double sampleRateInv = 1.0 / sampleRate;
  const double twoPiFreq = twoPi * freq;
  const int64_t fadeSamples = static_cast<int64_t>(
      std::min(maxFadeSeconds * sampleRate, maxFadeFraction * static_cast<double>(samples)));
  const double fadeSamplesInv = 1.0 / static_cast<double>(fadeSamples);

  const Waveform waveform = waveformNamed(waveType);
  if (waveform == Waveform::kNone) return output;

  for (int64_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) * sampleRateInv;
    double sample = 0;
    switch (waveform) {
      case Waveform::kSine:
        sample = std::sin(t * twoPiFreq) * amplitude;
        break;
      case Waveform::kSquare:
        sample = std::sin(t * twoPiFreq) > 0 ? amplitude : -amplitude;
        break;
      case Waveform::kSaw:
      case Waveform::kTriangle: {
        const double x = t * freq;
        const double s = 2 * (x - std::floor(x + 0.5));
        sample = waveform == Waveform::kSaw ? s * amplitude : (2 * std::abs(s) - 1) * amplitude;
        break;
      }
      case Waveform::kNone:
        break;
    }
    if (i < fadeSamples) {
      sample *= static_cast<double>(i) * fadeSamplesInv;
    } else if (i >= samples - fadeSamples) {
      sample *= static_cast<double>(samples - i) * fadeSamplesInv;
    }
    output[static_cast<size_t>(i)] = sample;
  }
  return output;
}

}  // namespace vorlo::audio
