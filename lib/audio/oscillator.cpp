/*
 * Turns a note's waveform, frequency, length and amplitude into mono samples. The work is in
 * renderNotePart, which cuts the requested range to the note's length, has a waveform function
 * fill it and then fades it by each sample's position in the whole note. The other renderers call
 * it for the full range, one of them after looking up the waveform's name.
 */
#include "lib/audio/oscillator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lib/audio/waveforms.h"

namespace vorlo::audio {

Waveform waveformNamed(std::string_view name) {
  for (size_t i = 0; i < instrumentNames.size(); ++i) {
    // The index becomes the enum value, so the names and Waveform must keep the same order. The
    // match is exact: "Sine" gives none.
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
  renderNotePart(output, sampleRate, waveform, freq, duration, amplitude, 0, SIZE_MAX);
}

void renderNotePart(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                    double duration, double amplitude, size_t first, size_t count) {
  const double exactSamples = duration * sampleRate;
  // Negated so that a NaN length also ends here with an empty output, like lengths below one
  // sample.
  if (!(exactSamples >= 1)) {
    output.clear();
    return;
  }
  const auto samples = static_cast<int64_t>(exactSamples);
  const auto begin = static_cast<int64_t>(std::min<size_t>(first, static_cast<size_t>(samples)));
  // The count is cut against what is left of the note, since first + count could wrap when count
  // is SIZE_MAX. With 1000 samples, first 900 and count 300 give the range 900 to 1000.
  const auto end = static_cast<int64_t>(begin + std::min<size_t>(count, static_cast<size_t>(samples - begin)));
  if (waveform == Waveform::none) {
    // A reused output may hold an earlier note, so silence is written out at full length.
    output.assign(static_cast<size_t>(end - begin), 0.0);
    return;
  }
  output.resize(static_cast<size_t>(end - begin));

  const double sampleRateInv = 1.0 / sampleRate;
  const double twoPiFreq = twoPi * freq;
  // At 44100 Hz the 5 ms limit gives 220 samples, but a note of 1000 samples fades over 100.
  const auto fadeSamples = static_cast<int64_t>(
      std::min(maxFadeSeconds * sampleRate, maxFadeFraction * static_cast<double>(samples)));
  // Infinite for notes under 10 samples, where fadeSamples is 0, but then neither fade loop runs.
  const double fadeSamplesInv = 1.0 / static_cast<double>(fadeSamples);

  const std::span<double> out(output);
  const NotePart part{static_cast<size_t>(begin), static_cast<size_t>(samples)};
  switch (waveform) {
    case Waveform::sine:
      sineWave(out, part, sampleRateInv, twoPiFreq, amplitude);
      break;
    case Waveform::square:
      squareWave(out, part, sampleRateInv, twoPiFreq, amplitude);
      break;
    case Waveform::saw:
      sawWave(out, part, sampleRateInv, freq, amplitude);
      break;
    case Waveform::triangle:
      triangleWave(out, part, sampleRateInv, freq, amplitude);
      break;
    case Waveform::none:
      break;
  }

  // The fades never overlap: each spans at most a tenth of the note.
  for (int64_t i = begin; i < std::min(fadeSamples, end); ++i) {
    output[static_cast<size_t>(i - begin)] *= static_cast<double>(i) * fadeSamplesInv;
  }
  // With 1000 samples and a fade of 100, sample 900 keeps its full level and sample 999 is scaled
  // by 0.01.
  for (int64_t i = std::max(samples - fadeSamples, begin); i < end; ++i) {
    output[static_cast<size_t>(i - begin)] *= static_cast<double>(samples - i) * fadeSamplesInv;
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
