#pragma once

#include <cstddef>
#include <span>

namespace vorlo::audio::detail {

// The raw samples of one note, before its envelope: out[i] is the waveform
// at time t = (first + i) × sampleRateInv (seconds since the note began)
// times `amplitude`, for a note of `noteSamples` samples of which `out`
// holds those from `first` on. Each waveform is evaluated from its formula
// alone, and the way of evaluating it is chosen for the whole note, so a
// sample does not depend on its neighbours or on how the note is split.
struct NotePart {
  size_t first = 0;
  size_t noteSamples = 0;
};

// sin(t × twoPiFreq) × amplitude.
void sineWave(std::span<double> out, NotePart part, double sampleRateInv, double twoPiFreq, double amplitude);
// amplitude where sin(t × twoPiFreq) > 0, else −amplitude.
void squareWave(std::span<double> out, NotePart part, double sampleRateInv, double twoPiFreq, double amplitude);
// With x = t × freq and s = 2 × (x − floor(x + 0.5)): s × amplitude.
void sawWave(std::span<double> out, NotePart part, double sampleRateInv, double freq, double amplitude);
// With the same s: (2 × |s| − 1) × amplitude.
void triangleWave(std::span<double> out, NotePart part, double sampleRateInv, double freq, double amplitude);

}  // namespace vorlo::audio::detail
