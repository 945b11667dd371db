/*
 * Builds song texts for tests, from repeated fragments or as a whole small song.
 */
#include "tests/support/song_file.h"

namespace vorlo::testing {

std::string Repeat(std::string_view part, size_t times, std::string_view separator) {
  std::string out;
  // Reserves one separator more than is used; zero times gives an empty string.
  out.reserve((part.size() + separator.size()) * times);
  for (size_t i = 0; i < times; ++i) {
    if (i != 0) out += separator;
    out += part;
  }
  return out;
}

std::string OneBarSong(std::string_view nameLine) {
  // The raw string starts with a newline, which ends the name line.
  return std::string(nameLine) + R"(
bpm: 120
length: 1
tracks:
  - instrument: sine
    volume: 0.5
    pattern: [C4, E4, G4, C5]
)";
}

}  // namespace vorlo::testing
