#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace vorlo::audio {

enum class Waveform { kSine, kSquare, kSaw, kTriangle, kNone };

// The instruments' names, in the order of their waveforms above.
inline constexpr std::array<std::string_view, 4> instrumentNames{"sine", "square", "saw", "triangle"};

// The waveform of an instrument name; kNone (silence) for any other text.
Waveform waveformNamed(std::string_view name);

// The tone of one note, as Generator::generateOscillator gives it, written
// into `output` so that a caller making many notes reuses one allocation.
void renderNote(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                double duration, double amplitude);

}  // namespace vorlo::audio
