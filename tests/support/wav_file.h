#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlo::testing {

// A 16-bit PCM WAV file as its bytes say, read field by field from the
// 44-byte header (little-endian) and the samples after it.
struct WavFile {
  std::string riffMark, waveMark, fmtMark, dataMark;
  uint32_t fileSize = 0;
  uint32_t fmtSize = 0;
  uint16_t formatType = 0;
  uint16_t numChannels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint32_t dataSize = 0;
  std::vector<int16_t> samples;  // in file order: left, right, left, ...
};

// Fails the current test when `bytes` are shorter than the header.
WavFile ParseWav(std::string_view bytes);
WavFile ReadWav(const std::string& path);

// The largest magnitude among the samples.
int PeakSample(const std::vector<int16_t>& samples);

// The header of two seconds of stereo at 44100 frames per second (176400
// samples), byte by byte.
std::string TwoSecondHeader();

}  // namespace vorlo::testing
