#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlo::schema {

// One voice of a song.
struct Track {
  std::string Name;
  std::string Instrument;  // "sine", "square", "saw" or "triangle"; anything else is silent
  double Volume = 0;       // each tone peaks at half of it
  double Pan = 0;          // -1 full left, 0 centre, 1 full right
  std::vector<std::string> Pattern;  // one note name per beat; "." or "" is a rest
  bool Loop = false;                 // repeat the pattern until the song ends
};

// One loaded song. Every field defaults to its zero value.
struct Song {
  std::string Name;
  int64_t BPM = 0;
  int64_t Length = 0;  // bars of four beats
  double Volume = 0;
  std::vector<Track> Tracks;

  // The length in beats, Length × 4, wrapping in 64-bit two's complement.
  int64_t CalculateTotalLength() const;
};

}  // namespace vorlo::schema
