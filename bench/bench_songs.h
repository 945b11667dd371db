#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "schema/song_schema.h"

namespace vorlo::bench {

// The songs of the comparison runs: `tracks` looping eight-note tracks over
// every waveform, panned across the field, at 120 BPM.
inline schema::Song gridSong(int tracks, int minutes, std::string instrument = "") {
  static const std::array<std::vector<std::string>, 8> loops{{
      {"C4", "E4", "G4", "C5", "G4", "E4", "D4", "B3"},
      {"C2", "C2", "G2", "G2", "A2", "A2", "F2", "G2"},
      {"E5", "D5", "C5", "B4", "A4", "G4", "F4", "E4"},
      {"G3", "B3", "D4", "F#4", "A4", "F#4", "D4", "B3"},
      {"A3", "C4", "E4", "A4", "G#4", "E4", "C4", "A3"},
      {"D3", "F3", "A3", "C4", "D4", "C4", "A3", "F3"},
      {"F5", "A5", "C6", "A5", "G5", "E5", "C5", "E5"},
      {"B1", "B1", "E2", "E2", "F#2", "F#2", "B2", "A2"},
  }};
  static const std::array<std::string, 4> waveforms{"sine", "square", "saw", "triangle"};
  schema::Song song{"Bench", 120, minutes * 120 / 4, 1, {}};
  for (int k = 0; k < tracks; ++k) {
    song.Tracks.push_back(schema::Track{
        "t" + std::to_string(k), instrument.empty() ? waveforms[k % 4] : instrument,
        0.3 + 0.5 * ((k * 37) % 11) / 10.0, tracks == 1 ? 0.0 : -0.9 + 1.8 * k / (tracks - 1),
        loops[k % 8], true});
  }
  return song;
}

// Pattern entries the song texts below take in turn: notes, a rest.
inline const char* const kNotes[] = {"C4", "E4", "G4", ".", "A#3", "F#5"};

// The text of a block-style song of `tracks` tracks of `beats` pattern
// entries, one entry a line: 33 MB for 3000 tracks of 1000 beats.
inline std::string blockSongText(int tracks, int beats) {
  std::string yaml = "name: Bench\nbpm: 120\nlength: 1000\nvolume: 0.8\ntracks:\n";
  for (int t = 0; t < tracks; ++t) {
    yaml += "  - name: track" + std::to_string(t) +
            "\n    instrument: sine\n    volume: 0.5\n    pan: 0.1\n    loop: true\n    pattern:\n";
    for (int b = 0; b < beats; ++b) yaml += std::string("      - ") + kNotes[(t + b) % 6] + "\n";
  }
  return yaml;
}

}  // namespace vorlo::bench
