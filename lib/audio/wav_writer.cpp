#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "lib/audio/block_ring.h"
#include "lib/audio/sample_passes.h"
#include "lib/audio/two_pass_render.h"
#include "lib/platform/file.h"

namespace vorlo::audio {
namespace {

constexpr double silenceThreshold = 0.0001;
constexpr double targetPeak = 0.9;
constexpr mode_t fileMode = 0666;
constexpr size_t headerBytes = 44;
// The largest mix whose size fits the header: 36 + 2 × N must not pass 2^32 − 1.
constexpr size_t maxSamples = 2147483629;
// The writer's ring: 32 blocks, or more where the pieces are long.
constexpr size_t ringSamples = 32 * detail::blockSamples;

// The whole mix as the writer's source: each piece, eight blocks, is scaled
// in place (when there is a factor) as it is taken, in order, so that the
// samples scaled so far are always the first ones.
class WholeMixSource final : public detail::SampleSource {
 public:
  WholeMixSource(std::span<double> samples, std::optional<double> scale)
      : samples_(samples), scale_(scale) {}

  size_t pieces() const override { return (samples_.size() + pieceSamples - 1) / pieceSamples; }
  size_t begin(size_t piece) const override { return std::min(piece * pieceSamples, samples_.size()); }
  std::span<double> produce(unsigned, size_t piece) override {
    const std::span<double> samples = samples_.subspan(begin(piece), begin(piece + 1) - begin(piece));
    if (scale_) detail::scale(samples, *scale_);
    scaled_ = begin(piece + 1);
    return samples;
  }
  size_t scaled() const { return scaled_; }

 private:
  static constexpr size_t pieceSamples = 8 * detail::blockSamples;

  const std::span<double> samples_;
  const std::optional<double> scale_;
  size_t scaled_ = 0;
};

// The normalising factor for samples of `peak` (none when there are no
// samples or they are too quiet to be amplified), and their peak after it.
struct Normalization {
  std::optional<double> scale;
  double peak;
};

Normalization normalizationOf(size_t samples, double peak) {
  if (samples == 0 || peak < silenceThreshold) return {std::nullopt, peak};
  const double scale = targetPeak / peak;
  return {scale, detail::scaledPeak(peak, scale)};
}

double peakOf(const MixBuffer& mix) {
  return mix.knownPeak() ? *mix.knownPeak() : detail::peakInParallel(mix.samples());
}

WAVHeader makeHeader(double sampleRate, size_t samples) {
  // In 64 bits: where size_t has 32 (WebAssembly), 16 × N overflows from 2^28 samples on.
  const auto dataSize = static_cast<uint32_t>(static_cast<uint64_t>(samples) * Bits / 8);
  return WAVHeader{
      .RiffMark = {'R', 'I', 'F', 'F'},
      .FileSize = 36 + dataSize,
      .WaveMark = {'W', 'A', 'V', 'E'},
      .FmtMark = {'f', 'm', 't', ' '},
      .FmtSize = 16,
      .FormatType = 1,
      .NumChannels = Channels,
      .SampleRate = static_cast<uint32_t>(sampleRate),
      .ByteRate = static_cast<uint32_t>(sampleRate * Channels * Bits / 8),
      .BlockAlign = Channels * Bits / 8,
      .BitsPerSample = Bits,
      .DataMark = {'d', 'a', 't', 'a'},
      .DataSize = dataSize,
  };
}

// Little-endian field by field, whatever the host's byte order and padding.
class HeaderBytes {
 public:
  explicit HeaderBytes(const WAVHeader& h) {
    mark(h.RiffMark);
    u32(h.FileSize);
    mark(h.WaveMark);
    mark(h.FmtMark);
    u32(h.FmtSize);
    u16(h.FormatType);
    u16(h.NumChannels);
    u32(h.SampleRate);
    u32(h.ByteRate);
    u16(h.BlockAlign);
    u16(h.BitsPerSample);
    mark(h.DataMark);
    u32(h.DataSize);
  }
  std::span<const std::byte> bytes() const { return bytes_; }

 private:
  void mark(const char (&mark)[4]) {
    for (char c : mark) put(static_cast<uint8_t>(c));
  }
  void u16(uint16_t v) {
    for (int shift = 0; shift < 16; shift += 8) put(static_cast<uint8_t>(v >> shift));
  }
  void u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) put(static_cast<uint8_t>(v >> shift));
  }
  void put(uint8_t byte) { bytes_[size_++] = static_cast<std::byte>(byte); }

  std::array<std::byte, headerBytes> bytes_{};
  size_t size_ = 0;
};

// The file for a mix of `samples` values, created (or truncated) only when
// a WAV header can tell the mix's size.
Result<platform::OutputFile> createFor(const std::string& filename, size_t samples) {
  if (samples > maxSamples) {
    return Error{"write " + filename + ": mix of " + std::to_string(samples) +
                 " samples is too large for a WAV file (at most " + std::to_string(maxSamples) + ")"};
  }
  return platform::OutputFile::Create(filename, fileMode);
}

}  // namespace

void Normalize(MixBuffer& buffer) {
  const Normalization normalization = normalizationOf(buffer.size(), peakOf(buffer));
  if (normalization.scale) detail::scaleInParallel(buffer.changeSamples(), *normalization.scale);
  buffer.notePeak(normalization.peak);
}

MaybeError Generator::WriteWAV(const std::string& filename, MixBuffer& samples) const {
  auto created = createFor(filename, samples.size());
  if (!created.ok()) return created.error();
  platform::OutputFile& file = created.value();
  const Normalization normalization = normalizationOf(samples.size(), peakOf(samples));
  const std::span<double> mix = samples.changeSamples();

  MaybeError error = file.WriteAll(HeaderBytes(makeHeader(sampleRate, mix.size())).bytes());
  WholeMixSource source(mix, normalization.scale);
  if (!error) error = detail::writeBlocks(file, source, 1, ringSamples);
  // After a failed write the caller still holds a normalised mix.
  if (normalization.scale) detail::scaleInParallel(mix.subspan(source.scaled()), *normalization.scale);
  samples.notePeak(normalization.peak);
  return error;
}

void Normalize(RenderedSong& song) {
  if (MixBuffer* mix = song.wholeMix()) return Normalize(*mix);
  detail::TwoPassRender& render = *song.twoPass();
  const Normalization normalization = normalizationOf(song.size(), render.peak());
  render.scaleBy(normalization.scale, normalization.peak);
}

MaybeError Generator::WriteWAV(const std::string& filename, RenderedSong& song) const {
  if (MixBuffer* mix = song.wholeMix()) return WriteWAV(filename, *mix);
  auto created = createFor(filename, song.size());
  if (!created.ok()) return created.error();
  platform::OutputFile& file = created.value();
  detail::TwoPassRender& render = *song.twoPass();
  const Normalization normalization = normalizationOf(song.size(), render.peak());
  render.scaleBy(normalization.scale, normalization.peak);

  MaybeError error = file.WriteAll(HeaderBytes(makeHeader(sampleRate, song.size())).bytes());
  if (!error) error = detail::writeBlocks(file, render, render.threads(), ringSamples);
  return error;
}

}  // namespace vorlo::audio
