#include "lib/audio/oscillator.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "lib/audio/waveforms.h"

namespace vorlo::audio {

Waveform waveformNamed(std::string_view name) {
  for (size_t i = 0; i < instrumentNames.size(); ++i) {
    if (name == instrumentNames[i]) return static_cast<Waveform>(i);
  }
  return Waveform::none;
}

namespace detail {
namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double maxFadeSeconds = 0.005;
constexpr double maxFadeFraction = 0.1;

}  // namespace

void renderNote(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                double duration, double amplitude) {
  const double exactSamples = duration * sampleRate;
  if (!(exactSamples >= 1)) {
    output.clear();
    return;
  }
  const auto samples = static_cast<int64_t>(exactSamples);
  if (waveform == Waveform::none) {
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
    case Waveform::sine:
      sineWave(out, sampleRateInv, twoPiFreq, amplitude);
      break;
    case Waveform::square:
      squareWave(out, sampleRateInv, twoPiFreq, amplitude);
      break;
    case Waveform::saw:
      sawWave(out, sampleRateInv, freq, amplitude);
      break;
    case Waveform::triangle:
      triangleWave(out, sampleRateInv, freq, amplitude);
      break;
    case Waveform::none:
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

std::vector<double> generateOscillator(double sampleRate, std::string_view waveType, double freq,
                                       double duration, double amplitude) {
  std::vector<double> output;
  renderNote(output, sampleRate, waveformNamed(waveType), freq, duration, amplitude);
  return output;
}

}  // namespace detail
}  // namespace vorlo::audio
