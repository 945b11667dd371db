#include "lib/audio/oscillator.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/waveforms.h"

namespace vorlo::audio {
namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double maxFadeSeconds = 0.005;
constexpr double maxFadeFraction = 0.1;

}  // namespace

Waveform waveformNamed(std::string_view name) {
  for (size_t i = 0; i < instrumentNames.size(); ++i) {
    if (name == instrumentNames[i]) return static_cast<Waveform>(i);
  }
  return Waveform::kNone;
}

void renderNote(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                double duration, double amplitude) {
  const double exactSamples = duration * sampleRate;
  if (!(exactSamples >= 1)) {
    output.clear();
    return;
  }
  const auto samples = static_cast<int64_t>(exactSamples);
  if (waveform == Waveform::kNone) {
    output.assign(static_cast<size_t>(samples), 0.0);
    return;
  }
  output.resize(static_cast<size_t>(samples));

  const double sampleRateInv = 1.0 / sampleRate;
  const double twoPiFreq = twoPi * freq;
  const auto fadeSamples = static_cast<int64_t>(
      std::min(maxFadeSeconds * sampleRate, maxFadeFraction * static_cast<double>(samples)));
  const double fadeSamplesInv = 1.0 / static_cast<double>(fadeSamples);

  const std::span<double> out(output);
  switch (waveform) {
    case Waveform::kSine:
      sineWave(out, sampleRateInv, twoPiFreq, amplitude);
      break;
    case Waveform::kSquare:
      squareWave(out, sampleRateInv, twoPiFreq, amplitude);
      break;
    case Waveform::kSaw:
      sawWave(out, sampleRateInv, freq, amplitude);
      break;
    case Waveform::kTriangle:
      triangleWave(out, sampleRateInv, freq, amplitude);
      break;
    case Waveform::kNone:
      break;
  }

  // The fades never overlap: each spans at most a tenth of the note.
  for (int64_t i = 0; i < fadeSamples; ++i) {
    output[static_cast<size_t>(i)] *= static_cast<double>(i) * fadeSamplesInv;
  }
  for (int64_t i = samples - fadeSamples; i < samples; ++i) {
    output[static_cast<size_t>(i)] *= static_cast<double>(samples - i) * fadeSamplesInv;
  }
}

std::vector<double> Generator::generateOscillator(const std::string& waveType, double freq,
                                                  double duration, double amplitude) const {
  std::vector<double> output;
  renderNote(output, sampleRate, waveformNamed(waveType), freq, duration, amplitude);
  return output;
}

}  // namespace vorlo::audio
