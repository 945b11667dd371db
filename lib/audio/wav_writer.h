#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lib/audio/generator.h"

namespace vorlo::audio {

// Scales the mix in place so that its largest magnitude becomes 0.9; a mix
// whose peak is below 0.0001 is left as it is. The peak is searched for
// unless the mix knows it.
void Normalize(MixBuffer& buffer);
// The same for a rendered song; one in two passes takes the factor to apply
// when it renders again.
void Normalize(RenderedSong& song);

// The most samples (both channels) a WAV file holds: its header's sizes
// count bytes in 32 bits, and 36 + 2 × N must not pass 2^32 − 1.
inline constexpr size_t MaxWAVSamples = 2147483629;
inline constexpr size_t WAVHeaderSize = 44;

// The header of a WAV file of `samples` 16-bit stereo samples at
// `sampleRate`, as the file holds it (at most MaxWAVSamples).
std::array<std::byte, WAVHeaderSize> WAVHeaderBytes(double sampleRate, size_t samples);

// The 44-byte header of a 16-bit PCM WAV file, field by field.
struct WAVHeader {
  char RiffMark[4];
  uint32_t FileSize;
  char WaveMark[4];
  char FmtMark[4];
  uint32_t FmtSize;
  uint16_t FormatType;
  uint16_t NumChannels;
  uint32_t SampleRate;
  uint32_t ByteRate;
  uint16_t BlockAlign;
  uint16_t BitsPerSample;
  char DataMark[4];
  uint32_t DataSize;
};

}  // namespace vorlo::audio
