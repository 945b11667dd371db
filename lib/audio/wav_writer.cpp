#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "lib/audio/block_ring.h"
#include "lib/audio/sample_passes.h"
#include "lib/audio/threads.h"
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

// The whole mix as the writer's source: each piece, eight blocks, is scaled
// in place (when there is a factor) as it is taken, in order, so that the
// samples scaled so far are always the first ones.
class WholeMixSource final : public detail::SampleSource {
 public:
  static constexpr size_t pieceSamples = 8 * detail::blockSamples;

  WholeMixSource(std::span<double> samples, std::optional<double> scale)
      : samples_(samples), scale_(scale) {}

  size_t pieces() const override { return (samples_.size() + pieceSamples - 1) / pieceSamples; }
  size_t begin(size_t piece) const override { return std::min(piece * pieceSamples, samples_.size()); }
  std::span<double> produce(unsigned, size_t piece) override {
    const std::span<double> samples = samples_.subspan(begin(piece), begin(piece + 1) - begin(piece));
    if (scale_) detail::scale(samples, *scale_);
    scaled_ = piece + 1;
    return samples;
  }
  // Scales the pieces the writer did not take, as after a failed write.
  void scaleTheRest() {
    for (size_t piece = scaled_; piece < pieces(); ++piece) produce(0, piece);
  }

 private:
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

// Normalises a render in two passes: its factor, to apply as it renders again.
void normalize(detail::TwoPassRender& render) {
  const Normalization normalization = normalizationOf(static_cast<size_t>(2 * render.frames()), render.peak());
  render.scaleBy(normalization.scale, normalization.peak);
}

// Both paths' writing: creates the file for `samples` values and, once it
// exists, normalises the mix and writes the header, then the samples.
MaybeError writeFile(const std::string& filename, double sampleRate, size_t samples,
                     const std::function<void()>& normalize,
                     const std::function<MaybeError(platform::OutputFile&)>& write) {
  auto created = createFor(filename, samples);
  if (!created.ok()) return created.error();
  platform::OutputFile& file = created.value();
  normalize();
  MaybeError error = file.WriteAll(HeaderBytes(makeHeader(sampleRate, samples)).bytes());
  if (!error) error = write(file);
  return error;
}

}  // namespace

void Normalize(MixBuffer& buffer) {
  const Normalization normalization = normalizationOf(buffer.size(), peakOf(buffer));
  if (normalization.scale) detail::scaleInParallel(buffer.changeSamples(), *normalization.scale);
  buffer.notePeak(normalization.peak);
}

void Normalize(RenderedSong& song) {
  if (MixBuffer* mix = song.wholeMix()) return Normalize(*mix);
  normalize(*song.twoPass());
}

MaybeError Generator::WriteWAV(const std::string& filename, MixBuffer& samples) const {
  // The writer's helper and ring are had before the file is created.
  detail::Workers workers(detail::usableThreads() > 1 ? 2 : 1);
  detail::BlockRing ring(WholeMixSource::pieceSamples, workers.count() - 1);
  std::optional<WholeMixSource> source;
  std::optional<double> peak;
  const MaybeError error = writeFile(
      filename, sampleRate, samples.size(),
      [&] {
        const Normalization normalization = normalizationOf(samples.size(), peakOf(samples));
        source.emplace(samples.changeSamples(), normalization.scale);
        peak = normalization.peak;
      },
      [&](platform::OutputFile& file) { return ring.write(file, *source, workers); });
  if (source) {
    // After a failed write the caller still holds a normalised mix.
    source->scaleTheRest();
    samples.notePeak(*peak);
  }
  return error;
}

MaybeError Generator::WriteWAV(const std::string& filename, RenderedSong& song) const {
  if (MixBuffer* mix = song.wholeMix()) return WriteWAV(filename, *mix);
  detail::TwoPassRender& render = *song.twoPass();
  return writeFile(
      filename, sampleRate, song.size(), [&] { normalize(render); },
      [&](platform::OutputFile& file) { return render.write(file); });
}

}  // namespace vorlo::audio
