#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/cores.h"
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
// Blocks converted ahead of the writer at most.
constexpr size_t kRingBlocks = 32;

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

// Scales (by `scale`, when there is one) and converts the mix block by block
// into a ring of blocks, ahead of the writer, on one helper thread; the
// writer takes the blocks in order and hands each place back once written.
// Without a helper the writer converts each block itself as it takes it.
class BlocksAhead {
 public:
  BlocksAhead(std::span<double> samples, std::optional<double> scale, bool withHelper)
      : samples_(samples),
        scale_(scale),
        blocks_((samples.size() + kBlockSamples - 1) / kBlockSamples),
        ring_(std::make_unique_for_overwrite<int16_t[]>(kRingBlocks * kBlockSamples)) {
    if (!withHelper) return;
    try {
      helper_ = std::thread([this] { convertAhead(); });
    } catch (const std::system_error&) {
      // Refused by the system: the writer converts for itself.
    }
  }
  BlocksAhead(const BlocksAhead&) = delete;
  BlocksAhead& operator=(const BlocksAhead&) = delete;
  ~BlocksAhead() { finish(); }

  size_t blocks() const { return blocks_; }

  // The 16-bit values of `block`; every block before it must have been released.
  std::span<const int16_t> take(size_t block) {
    if (!helper_.joinable()) {
      convert(block);
    } else {
      for (size_t done = converted_.load(std::memory_order_acquire); done <= block;
           done = converted_.load(std::memory_order_acquire)) {
        converted_.wait(done, std::memory_order_acquire);
      }
    }
    return {ring_.get() + block % kRingBlocks * kBlockSamples, blockSize(block)};
  }

  void release(size_t block) {
    released_.store(block + 1, std::memory_order_release);
    released_.notify_one();
  }

  // Stops the helper, and scales the blocks nobody converted, so that the
  // caller holds the normalised mix however the writing ended.
  void finish() {
    if (helper_.joinable()) {
      stopped_.store(true, std::memory_order_relaxed);
      released_.store(blocks_, std::memory_order_release);  // wakes a waiting helper
      released_.notify_one();
      helper_.join();
    }
    const size_t done = std::min(converted_.load(std::memory_order_acquire) * kBlockSamples,
                                 samples_.size());
    if (scale_) ScaleInParallel(samples_.subspan(done), *scale_);
    converted_.store(blocks_, std::memory_order_relaxed);
  }

 private:
  size_t blockSize(size_t block) const {
    return std::min(kBlockSamples, samples_.size() - block * kBlockSamples);
  }

  void convertAhead() {
    for (size_t block = 0; block < blocks_; ++block) {
      for (size_t free = released_.load(std::memory_order_acquire);
           block >= free + kRingBlocks && !stopped_.load(std::memory_order_relaxed);
           free = released_.load(std::memory_order_acquire)) {
        released_.wait(free, std::memory_order_acquire);
      }
      if (stopped_.load(std::memory_order_relaxed)) return;
      convert(block);
    }
  }

  void convert(size_t block) {
    const std::span<double> samples = samples_.subspan(block * kBlockSamples, blockSize(block));
    if (scale_) Scale(samples, *scale_);
    ToPCM16(samples, ring_.get() + block % kRingBlocks * kBlockSamples);
    converted_.store(block + 1, std::memory_order_release);
    converted_.notify_one();
  }

  const std::span<double> samples_;
  const std::optional<double> scale_;
  const size_t blocks_;
  std::unique_ptr<int16_t[]> ring_;
  std::atomic<size_t> converted_{0};  // blocks scaled and converted, all before this
  std::atomic<size_t> released_{0};   // blocks the writer is done with, all before this
  std::atomic<bool> stopped_{false};
  std::thread helper_;
};

// The factor that brings samples of `peak` to the target peak, or nothing
// when there are none or they are too quiet to be amplified.
std::optional<double> NormalizingFactor(size_t samples, double peak) {
  if (samples == 0 || peak < kSilenceThreshold) return std::nullopt;
  return kTargetPeak / peak;
}

double PeakOf(const MixBuffer& mix) {
  return mix.knownPeak() ? *mix.knownPeak() : PeakMagnitudeInParallel(mix.samples());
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

}  // namespace

void Normalize(MixBuffer& buffer) {
  const double peak = PeakOf(buffer);
  const std::optional<double> scale = NormalizingFactor(buffer.size(), peak);
  if (scale) ScaleInParallel(buffer.changeSamples(), *scale);
  buffer.notePeak(scale ? ScaledPeak(peak, *scale) : peak);
}

MaybeError Generator::WriteWAV(const std::string& filename, MixBuffer& samples) const {
  auto created = CreateFor(filename, samples.size());
  if (!created.ok()) return created.error();
  platform::OutputFile& file = created.value();
  const double peak = PeakOf(samples);
  const std::optional<double> scale = NormalizingFactor(samples.size(), peak);

  MaybeError error = file.WriteAll(HeaderBytes(MakeHeader(sampleRate, samples.size())).bytes());
  BlocksAhead converting(samples.changeSamples(), scale, usableCores() > 1);
  for (size_t block = 0; !error && block < converting.blocks(); ++block) {
    error = file.WriteAll(std::as_bytes(converting.take(block)));
    converting.release(block);
  }
  converting.finish();
  samples.notePeak(scale ? ScaledPeak(peak, *scale) : peak);
  return error;
}

}  // namespace vorlo::audio
