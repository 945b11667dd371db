#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vorlo::audio {

enum class Waveform { sine, square, saw, triangle, none };

// The instruments' names, in the order of their waveforms above.
inline constexpr std::array<std::string_view, 4> instrumentNames{"sine", "square", "saw", "triangle"};

// The waveform of an instrument name; none (silence) for any other text.
Waveform waveformNamed(std::string_view name);

namespace detail {

// The tone of one note, written into `output` so that a caller making many
// notes reuses one allocation: `duration` × `sampleRate` samples (truncated)
// of `waveform` at `freq` Hz, peaking at `amplitude`, with a short linear
// fade at both ends.
void renderNote(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                double duration, double amplitude);
// The samples of that tone from `first` on, at most `count` of them: the
// same values as the whole tone's, so a long note can be made in parts.
void renderNotePart(std::vector<double>& output, double sampleRate, Waveform waveform, double freq,
                    double duration, double amplitude, size_t first, size_t count);

// The same as a new sequence, for the waveform named `waveType`.
std::vector<double> generateOscillator(double sampleRate, std::string_view waveType, double freq,
                                       double duration, double amplitude);

}  // namespace detail
}  // namespace vorlo::audio
