#pragma once

#include <string>
#include <string_view>

namespace vorlo::testing {

// `part` `times` over, with `separator` between (not after) them.
std::string Repeat(std::string_view part, size_t times, std::string_view separator = "");

// A song of one bar at 120 BPM (88200 frames, a file of 352844 bytes) with
// one sine track; `nameLine` is its first line, e.g. "name: Tiny".
std::string OneBarSong(std::string_view nameLine);

}  // namespace vorlo::testing
