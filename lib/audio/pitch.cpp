#include "lib/audio/pitch.h"

#include <array>
#include <cmath>
#include <string_view>

namespace vorlo::audio {
namespace {

struct NoteFreq {
  std::string_view name;
  double freq;  // Hz at octave 0
};

// Decimal values as written, not derived from a tuning formula. The five flats
// sound as the sharp of the same pitch; Cb, Fb, E# and B# have no entry.
constexpr std::array<NoteFreq, 17> noteFreqs{{
    {"C", 16.35},  {"C#", 17.32}, {"D", 18.35},  {"D#", 19.45}, {"E", 20.6},   {"F", 21.83},
    {"F#", 23.12}, {"G", 24.5},   {"G#", 25.96}, {"A", 27.5},   {"A#", 29.14}, {"B", 30.87},
    {"Db", 17.32}, {"Eb", 19.45}, {"Gb", 23.12}, {"Ab", 25.96}, {"Bb", 29.14},
}};

bool isNoteName(std::string_view name) {
  for (const NoteFreq& entry : noteFreqs) {
    if (entry.name == name) return true;
  }
  return false;
}

constexpr double fallbackFreq = 440.0;
constexpr int defaultOctave = 4;

}  // namespace

double noteToFreq(std::string_view note) {
  if (note.size() < 2) return fallbackFreq;

  // A two-byte text is always a one-byte name and an octave byte ("C#" is C
  // at octave "#", which reads as the default).
  const bool twoByteName = note.size() > 2 && (note[1] == '#' || note[1] == 'b');
  const std::string_view noteName = note.substr(0, twoByteName ? 2 : 1);

  const char last = note.back();
  const int octave = last >= '0' && last <= '9' ? last - '0' : defaultOctave;

  for (const NoteFreq& entry : noteFreqs) {
    // Scaling by a power of two is exact.
    if (entry.name == noteName) return std::ldexp(entry.freq, octave);
  }
  return fallbackFreq;
}

bool isReadableNote(std::string_view note) {
  if (note.size() < 2 || note.size() > 3) return false;
  const char octave = note.back();
  return octave >= '0' && octave <= '9' && isNoteName(note.substr(0, note.size() - 1));
}

}  // namespace vorlo::audio
