#pragma once

#include <string_view>
#include <vector>

namespace vorlo::audio {

enum class Waveform { kSine, kSquare, kSaw, kTriangle, kNone };

// The waveform of an instrument name; kNone (silence) for any other text.
Waveform waveformNamed(std::string_view name);

// The tone of one note, as Generator::generateOscillator gives it, written
// into `output` so that a caller making many notes reuses one allocation.
void renderNote(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                double duration, double amplitude);

}  // namespace vorlo::audio
