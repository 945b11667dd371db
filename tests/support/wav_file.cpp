/*
 * Turns WAV bytes into plain fields that tests can compare one by one. Reading a file passes its
 * whole content to the parser, which takes fields at fixed offsets and checks none of their
 * values.
 */
#include "tests/support/wav_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace vorlo::testing {
namespace {

constexpr size_t kHeaderBytes = 44;

// The caller keeps offset + width within bytes. The uint8_t cast prevents sign extension: 44 AC 00
// 00 gives 0xAC44, 44100.
uint32_t LittleEndianAt(std::string_view bytes, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[offset + i])} << (8 * i);
  return value;
}

}  // namespace

WavFile ParseWav(std::string_view bytes) {
  WavFile wav;
  if (bytes.size() < kHeaderBytes) {
    // Non-fatal, so the caller carries on with a default WavFile.
    ADD_FAILURE() << "a WAV file of " << bytes.size() << " bytes has no whole header";
    return wav;
  }
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(LittleEndianAt(bytes, at, 2)); };
  auto u32 = [&](size_t at) { return LittleEndianAt(bytes, at, 4); };
  wav.riffMark = bytes.substr(0, 4);
  wav.fileSize = u32(4);
  wav.waveMark = bytes.substr(8, 4);
  wav.fmtMark = bytes.substr(12, 4);
  wav.fmtSize = u32(16);
  wav.formatType = u16(20);
  wav.numChannels = u16(22);
  wav.sampleRate = u32(24);
  wav.byteRate = u32(28);
  wav.blockAlign = u16(32);
  wav.bitsPerSample = u16(34);
  wav.dataMark = bytes.substr(36, 4);
  wav.dataSize = u32(40);
  // Runs to the end of the bytes whatever dataSize says; an odd last byte is dropped.
  for (size_t i = kHeaderBytes; i + 1 < bytes.size(); i += 2) {
    wav.samples.push_back(static_cast<int16_t>(u16(i)));
  }
  return wav;
}

WavFile ReadWav(const std::string& path) { return ParseWav(ReadWholeFile(path)); }

int PeakSample(const std::vector<int16_t>& samples) {
  int peak = 0;
  // Widened to int so that -32768 gives 32768; no samples give 0.
  for (int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
  return peak;
}

std::string TwoSecondHeader() {
  // Data size 0x56220 is 176400 * 2 = 352800; the file size adds 36.
  const unsigned char bytes[kHeaderBytes] = {
      0x52, 0x49, 0x46, 0x46, 0x44, 0x62, 0x05, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
      0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
      0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x20, 0x62, 0x05, 0x00};
  // The explicit length keeps the zero bytes.
  return std::string(reinterpret_cast<const char*>(bytes), kHeaderBytes);
}

}  // namespace vorlo::testing
