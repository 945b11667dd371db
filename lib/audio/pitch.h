#pragma once

#include <string_view>

namespace vorlo::audio {

// How a pattern writes a rest; an empty entry is one too.
inline constexpr std::string_view kRest = ".";

inline bool isRest(std::string_view entry) { return entry.empty() || entry == kRest; }

// The frequency in Hz of a note name such as "A4", "C#3" or "Bb2"; 440 for
// anything unreadable.
double noteToFreq(std::string_view note);

// Whether `note` is a note name of the table followed by one octave digit:
// the texts noteToFreq reads as written rather than by a fallback.
bool isReadableNote(std::string_view note);

}  // namespace vorlo::audio
