#pragma once

#include <string>

#include "lib/audio/mix_buffer.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::audio {

inline constexpr int SampleRate = 44100;  // frames per second
inline constexpr int Bits = 16;           // bits per output sample
inline constexpr int Channels = 2;

// Renders songs into a stereo mix and writes mixes as WAV files.
struct Generator {
  double sampleRate = SampleRate;

  // Renders every track of `song` at once into one mix of 2 × frames
  // samples, which knows its peak. Fails before allocating anything when the
  // song has no valid rendering.
  Result<MixBuffer> Generate(schema::Song song) const;

  // Normalises `samples` in place (searching for the peak unless the mix
  // knows it) and writes them as a 16-bit PCM stereo WAV file at `filename`,
  // creating or truncating it. Once the file is created, the mix is
  // normalised however the writing ends.
  MaybeError WriteWAV(const std::string& filename, MixBuffer& samples) const;
};

Generator NewGenerator();

}  // namespace vorlo::audio
