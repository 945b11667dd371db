#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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
  const std::array<std::byte, WAVHeaderSize>& bytes() const { return bytes_; }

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

  std::array<std::byte, WAVHeaderSize> bytes_{};
  size_t size_ = 0;
};

MaybeError tooLargeFor(const std::string& what, size_t samples) {
  if (samples <= MaxWAVSamples) return std::nullopt;
  return Error{what + ": mix of " + std::to_string(samples) + " samples is too large for a WAV file (at most " +
               std::to_string(MaxWAVSamples) + ")"};
}

// A WAV file as a sink: the header, then the samples as they come.
class FileSink final : public SampleSink {
 public:
  FileSink(platform::OutputFile file, double sampleRate) : file_(std::move(file)), sampleRate_(sampleRate) {}

  MaybeError start(size_t samples) override { return file_.WriteAll(WAVHeaderBytes(sampleRate_, samples)); }
  MaybeError take(std::span<const int16_t> samples) override { return file_.WriteAll(std::as_bytes(samples)); }

 private:
  platform::OutputFile file_;
  const double sampleRate_;
};

// Opens the sink that samples go to: a file, created (or truncated) only
// when a WAV header can tell the mix's size, or the caller's own.
using OpenSink = std::function<Result<SampleSink*>(size_t samples)>;

OpenSink fileNamed(const std::string& filename, double sampleRate, std::optional<FileSink>& file) {
  return [&filename, sampleRate, &file](size_t samples) -> Result<SampleSink*> {
    if (auto error = tooLargeFor("write " + filename, samples)) return *error;
    auto created = platform::OutputFile::Create(filename, fileMode);
    if (!created.ok()) return created.error();
    return &file.emplace(std::move(created.value()), sampleRate);
  };
}

OpenSink callersSink(SampleSink& sink) {
  return [&sink](size_t samples) -> Result<SampleSink*> {
    if (auto error = tooLargeFor("samples", samples)) return *error;
    return &sink;
  };
}

// Normalises a render in two passes: its factor, to apply as it renders again.
void normalize(detail::TwoPassRender& render) {
  const Normalization normalization = normalizationOf(static_cast<size_t>(2 * render.frames()), render.peak());
  render.scaleBy(normalization.scale, normalization.peak);
}

// Both paths' writing: opens the sink for `samples` values and, once it is
// open, normalises the mix and starts the sink (a file's header), then
// sends the samples.
MaybeError send(const OpenSink& open, size_t samples, const std::function<void()>& normalize,
                const std::function<MaybeError(SampleSink&)>& write) {
  auto opened = open(samples);
  if (!opened.ok()) return opened.error();
  SampleSink& sink = *opened.value();
  normalize();
  MaybeError error = sink.start(samples);
  if (!error) error = write(sink);
  return error;
}

MaybeError sendMix(const OpenSink& open, MixBuffer& samples) {
  // The writer's helper and ring are had before the sink is opened.
  detail::Workers workers(detail::usableThreads() > 1 ? 2 : 1);
  detail::BlockRing ring(WholeMixSource::pieceSamples, workers.count() - 1);
  std::optional<WholeMixSource> source;
  std::optional<double> peak;
  const MaybeError error = send(
      open, samples.size(),
      [&] {
        const Normalization normalization = normalizationOf(samples.size(), peakOf(samples));
        source.emplace(samples.changeSamples(), normalization.scale);
        peak = normalization.peak;
      },
      [&](SampleSink& sink) { return ring.write(sink, *source, workers); });
  if (source) {
    // After a failed write the caller still holds a normalised mix.
    source->scaleTheRest();
    samples.notePeak(*peak);
  }
  return error;
}

MaybeError sendSong(const OpenSink& open, RenderedSong& song) {
  if (MixBuffer* mix = song.wholeMix()) return sendMix(open, *mix);
  detail::TwoPassRender& render = *song.twoPass();
  return send(
      open, song.size(), [&] { normalize(render); }, [&](SampleSink& sink) { return render.write(sink); });
}

}  // namespace

std::array<std::byte, WAVHeaderSize> WAVHeaderBytes(double sampleRate, size_t samples) {
  return HeaderBytes(makeHeader(sampleRate, samples)).bytes();
}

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
  std::optional<FileSink> file;
  return sendMix(fileNamed(filename, sampleRate, file), samples);
}

MaybeError Generator::WriteWAV(const std::string& filename, RenderedSong& song) const {
  std::optional<FileSink> file;
  return sendSong(fileNamed(filename, sampleRate, file), song);
}

MaybeError Generator::WriteSamples(SampleSink& sink, MixBuffer& samples) const {
  return sendMix(callersSink(sink), samples);
}

MaybeError Generator::WriteSamples(SampleSink& sink, RenderedSong& song) const {
  return sendSong(callersSink(sink), song);
}

}  // namespace vorlo::audio
