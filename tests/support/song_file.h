#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlo::testing {

// `part` `times` over, with `separator` between (not after) them.
std::string Repeat(std::string_view part, size_t times, std::string_view separator = "");

// A song of one bar at 120 BPM (88200 frames, a file of 352844 bytes) with
// one sine track; `nameLine` is its first line, e.g. "name: Tiny".
std::string OneBarSong(std::string_view nameLine);

// One bar at 240 BPM: 44100 frames, a file of 176444 bytes; short enough for
// runs that are repeated under many conditions.
inline constexpr std::string_view kShortSong =
    "name: Fault\nbpm: 240\nlength: 1\ntracks:\n  - {instrument: sine, volume: 1, pattern: [A4]}\n";
inline constexpr uintmax_t kShortSongFileSize = 176444;

}  // namespace vorlo::testing
