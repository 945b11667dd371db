#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/cores.h"
#include "lib/audio/helper_threads.h"
#include "lib/audio/peak.h"
#include "lib/audio/scale.h"
#include "lib/platform/file.h"

namespace vorlo::audio {
namespace {

constexpr double kSilenceThreshold = 0.0001;
constexpr double kTargetPeak = 0.9;
constexpr double kFullScale = 32767.0;
constexpr size_t kBlockSamples = 8192;
constexpr mode_t kFileMode = 0666;
constexpr size_t kHeaderBytes = 44;
// The largest mix whose size fits the header: 36 + 2 × N must not pass 2^32 − 1.
constexpr size_t kMaxSamples = 2147483629;
// The unit in which helpers scale and convert ahead of the writer: 32 blocks
// (2 MiB of mix, 512 KiB converted).
constexpr size_t kChunkSamples = 32 * kBlockSamples;
// Converted chunks held at once, written or waiting to be: 8 MiB at most.
constexpr size_t kRingChunks = 16;
// Threads that scale and convert ahead of the writer. Each does so several
// times faster than the system takes the writes, so two keep ahead; more
// only crowd the memory and the scheduler and slow the writes down.
constexpr unsigned kConvertingHelpers = 2;

// One sample as a 16-bit value: clamped to ±1 (NaN passes), scaled to full
// scale and truncated toward zero; NaN gives 0.
int16_t ToPCM16(double sample) {
  if (sample > 1.0) {
    sample = 1.0;
  } else if (sample < -1.0) {
    sample = -1.0;
  }
  if (std::isnan(sample)) return 0;
  return static_cast<int16_t>(sample * kFullScale);
}

#if defined(__SSE2__)

// The conversion is written out in SSE2 (part of every x86-64), because the
// compiler will not vectorise comparisons that may meet NaN. Each operation
// is the exact counterpart of the scalar formula, so results match bit for bit.

// Two samples to two 32-bit values, as ToPCM16 does.
inline __m128i ToPCM32Pair(const double* samples) {
  __m128d sample = _mm_loadu_pd(samples);
  sample = _mm_min_pd(_mm_set1_pd(1.0), sample);    // 1 < s ? 1 : s; NaN passes
  sample = _mm_max_pd(_mm_set1_pd(-1.0), sample);   // -1 > s ? -1 : s; NaN passes
  sample = _mm_and_pd(sample, _mm_cmpord_pd(sample, sample));  // NaN becomes 0
  return _mm_cvttpd_epi32(_mm_mul_pd(sample, _mm_set1_pd(kFullScale)));
}

// The samples as 16-bit values in little-endian order (the x86 order).
void ToPCM16(std::span<const double> block, int16_t* out) {
  const double* data = block.data();
  const size_t n = block.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i low = _mm_unpacklo_epi64(ToPCM32Pair(data + i), ToPCM32Pair(data + i + 2));
    const __m128i high = _mm_unpacklo_epi64(ToPCM32Pair(data + i + 4), ToPCM32Pair(data + i + 6));
    // Every value lies within ±32767, so the saturating pack never saturates.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
  }
  for (; i < n; ++i) out[i] = ToPCM16(data[i]);
}

#else

// The samples as 16-bit values in little-endian order, whatever the host's.
void ToPCM16(std::span<const double> block, int16_t* out) {
  for (size_t i = 0; i < block.size(); ++i) {
    const auto bits = static_cast<uint16_t>(ToPCM16(block[i]));
    if constexpr (std::endian::native == std::endian::big) {
      out[i] = static_cast<int16_t>(static_cast<uint16_t>((bits >> 8) | (bits << 8)));
    } else {
      out[i] = static_cast<int16_t>(bits);
    }
  }
}

#endif

// Scales the mix by each of the given factors in turn and converts it to
// 16-bit values chunk by chunk on helper threads, into a ring of chunks from
// which the writer writes block by block; a chunk's place in the ring takes a
// later chunk once the writer is done with it. Every chunk is claimed once
// from one counter, so each sample is multiplied by each factor exactly once,
// in the order given. The writer claims a chunk itself when it finds the one
// it needs unclaimed, and only one whose place is free, so it never waits for
// itself. When the object goes away every chunk has been scaled, even if the
// writer stopped early.
class ConvertAhead {
 public:
  ConvertAhead(std::span<double> samples, std::vector<double> scales, unsigned helpers)
      : samples_(samples),
        scales_(std::move(scales)),
        chunks_((samples.size() + kChunkSamples - 1) / kChunkSamples),
        ringChunks_(std::min(chunks_, kRingChunks)),
        ring_(std::make_unique_for_overwrite<int16_t[]>(ringChunks_ * kChunkSamples)),
        // At most 8192 flags: the mix is bounded by the header's size fields.
        converted_(std::make_unique<std::atomic<bool>[]>(chunks_)),
        helpers_(helpers, [this] {
          while (ConvertNextChunk(chunks_)) {
          }
        }) {}
  ConvertAhead(const ConvertAhead&) = delete;
  ConvertAhead& operator=(const ConvertAhead&) = delete;
  ~ConvertAhead() {
    // Nothing more will be written: every place is free, and the chunks
    // left need only their scaling.
    stopped_.store(true, std::memory_order_relaxed);
    released_.store(chunks_, std::memory_order_release);
    released_.notify_all();
    while (ConvertNextChunk(chunks_)) {
    }
  }

  // The 16-bit values of `chunk`, once converted; the chunks before it must
  // have been released.
  std::span<const int16_t> Await(size_t chunk) {
    std::atomic<bool>& converted = converted_[chunk];
    while (!converted.load(std::memory_order_acquire)) {
      if (!ConvertNextChunk(chunk + ringChunks_)) converted.wait(false, std::memory_order_acquire);
    }
    return {ring_.get() + chunk % ringChunks_ * kChunkSamples, ChunkSize(chunk)};
  }

  // The writer is done with `chunk`: its place may take a later one.
  void Release(size_t chunk) {
    released_.store(chunk + 1, std::memory_order_release);
    released_.notify_all();
  }

 private:
  size_t ChunkSize(size_t chunk) const {
    return std::min(kChunkSamples, samples_.size() - chunk * kChunkSamples);
  }

  // Claims and converts the next chunk if it is before `limit`.
  bool ConvertNextChunk(size_t limit) {
    size_t chunk = next_.load(std::memory_order_relaxed);
    do {
      if (chunk >= std::min(limit, chunks_)) return false;
    } while (!next_.compare_exchange_weak(chunk, chunk + 1, std::memory_order_relaxed));

    // The chunk's place last held the chunk a ring earlier.
    size_t released = released_.load(std::memory_order_acquire);
    while (released + ringChunks_ <= chunk) {
      released_.wait(released, std::memory_order_acquire);
      released = released_.load(std::memory_order_acquire);
    }
    const bool convert = !stopped_.load(std::memory_order_relaxed);
    int16_t* out = ring_.get() + chunk % ringChunks_ * kChunkSamples;
    const size_t begin = chunk * kChunkSamples;
    const size_t end = begin + ChunkSize(chunk);
    // Block by block, so that the conversion finds the scaled block in cache.
    for (size_t i = begin; i < end; i += kBlockSamples) {
      const std::span<double> block = samples_.subspan(i, std::min(kBlockSamples, end - i));
      for (double scale : scales_) Scale(block, scale);
      if (convert) ToPCM16(block, out + (i - begin));
    }
    converted_[chunk].store(true, std::memory_order_release);
    converted_[chunk].notify_all();
    return true;
  }

  const std::span<double> samples_;
  const std::vector<double> scales_;
  const size_t chunks_;
  const size_t ringChunks_;
  std::unique_ptr<int16_t[]> ring_;
  std::unique_ptr<std::atomic<bool>[]> converted_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> released_{0};  // chunks the writer is done with, all before this
  std::atomic<bool> stopped_{false};
  HelperThreads helpers_;  // last, so that it is joined before the rest goes
};

// The factor that brings `samples` to the target peak, or nothing when they
// are empty or too quiet to be amplified. Their peak is searched for unless
// `peak` tells it; `peak` then tells the peak once the factor is applied.
std::optional<double> NormalizationFactor(std::span<const double> samples,
                                          std::optional<double>& peak) {
  const double maxVal = peak ? *peak : PeakMagnitudeInParallel(samples);
  peak = maxVal;
  if (samples.empty() || maxVal < kSilenceThreshold) return std::nullopt;
  const double scale = kTargetPeak / maxVal;
  peak = ScaledPeak(maxVal, scale);
  return scale;
}

WAVHeader MakeHeader(double sampleRate, size_t samples) {
  const auto dataSize = static_cast<uint32_t>(samples * Bits / 8);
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
    Mark(h.RiffMark);
    U32(h.FileSize);
    Mark(h.WaveMark);
    Mark(h.FmtMark);
    U32(h.FmtSize);
    U16(h.FormatType);
    U16(h.NumChannels);
    U32(h.SampleRate);
    U32(h.ByteRate);
    U16(h.BlockAlign);
    U16(h.BitsPerSample);
    Mark(h.DataMark);
    U32(h.DataSize);
  }
  std::span<const std::byte> bytes() const { return bytes_; }

 private:
  void Mark(const char (&mark)[4]) {
    for (char c : mark) Put(static_cast<uint8_t>(c));
  }
  void U16(uint16_t v) {
    for (int shift = 0; shift < 16; shift += 8) Put(static_cast<uint8_t>(v >> shift));
  }
  void U32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) Put(static_cast<uint8_t>(v >> shift));
  }
  void Put(uint8_t byte) { bytes_[size_++] = static_cast<std::byte>(byte); }

  std::array<std::byte, kHeaderBytes> bytes_{};
  size_t size_ = 0;
};

// The file for a mix of `samples` values, created (or truncated) only when
// a WAV header can tell the mix's size.
Result<platform::OutputFile> CreateFor(const std::string& filename, size_t samples) {
  if (samples > kMaxSamples) {
    return Error{"write " + filename + ": mix of " + std::to_string(samples) +
                 " samples is too large for a WAV file (at most " + std::to_string(kMaxSamples) + ")"};
  }
  return platform::OutputFile::Create(filename, kFileMode);
}

// Writes `samples` into `file` once they are scaled by `earlier`, a factor
// an earlier normalisation left to apply (see MixBuffer::ScaleLater), and
// normalised. `peak` is their peak once scaled by `earlier`, when known, and
// is left as their peak afterwards.
MaybeError NormalizeAndWrite(double sampleRate, platform::OutputFile& file, std::span<double> samples,
                             std::optional<double> earlier, std::optional<double>& peak) {
  if (earlier && !peak) {  // the search needs the values as they are to be
    ScaleInParallel(samples, *earlier);
    earlier.reset();
  }
  std::vector<double> scales;
  if (earlier) scales.push_back(*earlier);
  if (const std::optional<double> scale = NormalizationFactor(samples, peak)) scales.push_back(*scale);

  // The scaling and the conversion run ahead of the writes on other
  // threads; every sample gets the same multiplications, in the same order,
  // as in one Normalize after another. After a failed write the caller
  // still holds a fully normalised mix.
  const size_t n = samples.size();
  ConvertAhead converting(samples, std::move(scales), std::min(passThreads(n) - 1, kConvertingHelpers));
  MaybeError error = file.WriteAll(HeaderBytes(MakeHeader(sampleRate, n)).bytes());
  for (size_t chunk = 0; !error && chunk * kChunkSamples < n; ++chunk) {
    const std::span<const int16_t> converted = converting.Await(chunk);
    for (size_t i = 0; !error && i < converted.size(); i += kBlockSamples) {
      const size_t block = std::min(kBlockSamples, converted.size() - i);
      error = file.WriteAll(std::as_bytes(converted.subspan(i, block)));
    }
    converting.Release(chunk);
  }
  return error;
}

}  // namespace

void Normalize(std::span<double> buffer) {
  std::optional<double> peak;
  if (const std::optional<double> scale = NormalizationFactor(buffer, peak)) {
    ScaleInParallel(buffer, *scale);
  }
}

// The scaling is left to the buffer, which applies it when the samples are
// next accessed, or to WriteWAV, which applies it in its own pass.
void Normalize(MixBuffer& buffer) {
  std::optional<double> peak = buffer.knownPeak();
  const MixBuffer& samples = buffer;  // a read, which leaves the known peak alone
  if (const std::optional<double> scale = NormalizationFactor({samples.data(), samples.size()}, peak)) {
    buffer.ScaleLater(*scale);
  }
  buffer.notePeak(*peak);
}

MaybeError Generator::WriteWAV(const std::string& filename, std::span<double> samples) const {
  auto created = CreateFor(filename, samples.size());
  if (!created.ok()) return created.error();
  std::optional<double> peak;
  return NormalizeAndWrite(sampleRate, created.value(), samples, std::nullopt, peak);
}

MaybeError Generator::WriteWAV(const std::string& filename, MixBuffer& samples) const {
  auto created = CreateFor(filename, samples.size());
  if (!created.ok()) return created.error();
  const std::optional<double> earlier = samples.TakePendingScale();
  std::optional<double> peak = samples.knownPeak();
  MaybeError error =
      NormalizeAndWrite(sampleRate, created.value(), {samples.data(), samples.size()}, earlier, peak);
  if (peak) samples.notePeak(*peak);
  return error;
}

}  // namespace vorlo::audio
