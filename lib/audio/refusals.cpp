#include "lib/audio/refusals.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "lib/platform/format.h"

namespace vorlo::audio {
namespace {

using platform::FormatShortest;

// The most frames a WAV file can describe: its 32-bit size fields hold
// 36 + 2 bytes per sample.
constexpr int64_t maxFrames = 1073741814;

// The length, the tempo or the size that makes the song unrenderable; a
// negative length or a tempo below 1 leaves no size to judge.
std::optional<Refusal> sizeRefusal(const schema::Song& song, double samplesPerBeat) {
  if (song.Length < 0) {
    return Refusal{Refusal::Subject::Length, 0,
                   "invalid length: " + std::to_string(song.Length) + " bars (must not be negative)"};
  }
  if (song.Length > 0 && song.BPM < 1) {
    return Refusal{Refusal::Subject::Tempo, 0,
                   "invalid tempo: " + std::to_string(song.BPM) + " BPM (must be at least 1)"};
  }
  const bool beatsOverflow = song.Length > std::numeric_limits<int64_t>::max() / 4;
  // Truncation keeps the frame count at most maxFrames exactly when the
  // product stays below maxFrames + 1.
  if (beatsOverflow || static_cast<double>(song.Length) * 4 * samplesPerBeat >=
                           static_cast<double>(maxFrames + 1)) {
    return Refusal{Refusal::Subject::Length, 0,
                   "song too long: " + std::to_string(song.Length) + " bars at " +
                       std::to_string(song.BPM) + " BPM (a WAV file holds at most " +
                       std::to_string(maxFrames) + " frames)"};
  }
  return std::nullopt;
}

}  // namespace

double SamplesPerBeat(int64_t bpm, double sampleRate) {
  return (60 / static_cast<double>(bpm)) * sampleRate;
}

void FindRefusals(const schema::Song& song, double samplesPerBeat,
                  const std::function<bool(const Refusal&)>& take) {
  if (auto refusal = sizeRefusal(song, samplesPerBeat); refusal && !take(*refusal)) return;
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    const double pan = song.Tracks[i].Pan;
    if (pan >= -1 && pan <= 1) continue;
    if (!take({Refusal::Subject::Pan, i,
               "invalid pan on track " + std::to_string(i + 1) + ": " + FormatShortest(pan) +
                   " (must lie within -1..1)"})) {
      return;
    }
  }
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    const double volume = song.Tracks[i].Volume;
    if (std::isfinite(volume)) continue;
    if (!take({Refusal::Subject::Volume, i,
               "invalid volume on track " + std::to_string(i + 1) + ": " + FormatShortest(volume) +
                   " (must be a finite number)"})) {
      return;
    }
  }
}

int64_t FrameCount(int64_t beats, double samplesPerBeat) {
  return beats == 0 ? 0 : static_cast<int64_t>(static_cast<double>(beats) * samplesPerBeat);
}

}  // namespace vorlo::audio
