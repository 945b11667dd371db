#pragma once

#include <span>

namespace vorlo::audio::detail {

// The raw samples of one note, before its envelope: out[i] is the waveform
// at time t = i × sampleRateInv (seconds since the note began) times
// `amplitude`. Each waveform is evaluated from its formula alone, so a
// sample does not depend on its neighbours or on how the work is split.

// sin(t × twoPiFreq) × amplitude.
void sineWave(std::span<double> out, double sampleRateInv, double twoPiFreq, double amplitude);
// amplitude where sin(t × twoPiFreq) > 0, else −amplitude.
void squareWave(std::span<double> out, double sampleRateInv, double twoPiFreq, double amplitude);
// With x = t × freq and s = 2 × (x − floor(x + 0.5)): s × amplitude.
void sawWave(std::span<double> out, double sampleRateInv, double freq, double amplitude);
// With the same s: (2 × |s| − 1) × amplitude.
void triangleWave(std::span<double> out, double sampleRateInv, double freq, double amplitude);

}  // namespace vorlo::audio::detail
