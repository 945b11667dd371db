#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/audio/mix_buffer.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::audio {

inline constexpr int SampleRate = 44100;  // frames per second
inline constexpr int Bits = 16;           // bits per output sample
inline constexpr int Channels = 2;

// The most frames a WAV file can describe: its 32-bit size fields hold
// 36 + 2 bytes per sample.
inline constexpr int64_t MaxFrames = 1073741814;

// Renders songs into a stereo mix and writes mixes as WAV files.
struct Generator {
  double sampleRate = SampleRate;

  // Renders every track of `song` at once into one mix of 2 × frames samples.
  // Fails before allocating anything when the song has no valid rendering.
  Result<MixBuffer> Generate(schema::Song song) const;

  // Normalises `samples` in place (searching for the peak unless the mix
  // knows it) and writes them as a 16-bit PCM stereo WAV file at `filename`,
  // creating or truncating it. Once the file is created, the mix is
  // normalised however the writing ends.
  MaybeError WriteWAV(const std::string& filename, MixBuffer& samples) const;

  // One note of `waveType` at `freq` Hz lasting `duration` seconds, peaking at
  // `amplitude`, with a short linear fade at both ends. Mono, one sample per frame.
  std::vector<double> generateOscillator(const std::string& waveType, double freq, double duration,
                                         double amplitude) const;
};

Generator NewGenerator();

// The frequency in Hz of a note name such as "A4", "C#3" or "Bb2"; 440 for
// anything unreadable.
double noteToFreq(std::string_view note);

// Whether `note` is a note name of the table followed by one octave digit:
// the texts noteToFreq reads as written rather than by a fallback.
bool isReadableNote(std::string_view note);

}  // namespace vorlo::audio
