#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/sample_passes.h"
#include "lib/audio/threads.h"
#include "lib/platform/file.h"

namespace vorlo::audio {
namespace {

constexpr double silenceThreshold = 0.0001;
constexpr double targetPeak = 0.9;
constexpr double fullScale = 32767.0;
constexpr size_t blockSamples = 8192;
constexpr mode_t fileMode = 0666;
constexpr size_t headerBytes = 44;
// The largest mix whose size fits the header: 36 + 2 × N must not pass 2^32 − 1.
constexpr size_t maxSamples = 2147483629;

// One sample as a 16-bit value: clamped to ±1 (NaN passes), scaled to full
// scale and truncated toward zero; NaN gives 0.
int16_t toPCM16(double sample) {
  if (sample > 1.0) {
    sample = 1.0;
  } else if (sample < -1.0) {
    sample = -1.0;
  }
  if (std::isnan(sample)) return 0;
  return static_cast<int16_t>(sample * fullScale);
}

#if defined(__SSE2__)

// The conversion is written out in SSE2 (part of every x86-64), because the
// compiler will not vectorise comparisons that may meet NaN. Each operation
// is the exact counterpart of the scalar formula, so results match bit for bit.

// Two samples to two 32-bit values, as toPCM16 does.
inline __m128i toPCM32Pair(const double* samples) {
  __m128d sample = _mm_loadu_pd(samples);
  sample = _mm_min_pd(_mm_set1_pd(1.0), sample);    // 1 < s ? 1 : s; NaN passes
  sample = _mm_max_pd(_mm_set1_pd(-1.0), sample);   // -1 > s ? -1 : s; NaN passes
  sample = _mm_and_pd(sample, _mm_cmpord_pd(sample, sample));  // NaN becomes 0
  return _mm_cvttpd_epi32(_mm_mul_pd(sample, _mm_set1_pd(fullScale)));
}

// The samples as 16-bit values in little-endian order (the x86 order).
void toPCM16(std::span<const double> block, int16_t* out) {
  const double* data = block.data();
  const size_t n = block.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i low = _mm_unpacklo_epi64(toPCM32Pair(data + i), toPCM32Pair(data + i + 2));
    const __m128i high = _mm_unpacklo_epi64(toPCM32Pair(data + i + 4), toPCM32Pair(data + i + 6));
    // Every value lies within ±32767, so the saturating pack never saturates.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
  }
  for (; i < n; ++i) out[i] = toPCM16(data[i]);
}

#else

// The samples as 16-bit values in little-endian order, whatever the host's.
void toPCM16(std::span<const double> block, int16_t* out) {
  for (size_t i = 0; i < block.size(); ++i) {
    const auto bits = static_cast<uint16_t>(toPCM16(block[i]));
    if constexpr (std::endian::native == std::endian::big) {
      out[i] = static_cast<int16_t>(static_cast<uint16_t>((bits >> 8) | (bits << 8)));
    } else {
      out[i] = static_cast<int16_t>(bits);
    }
  }
}

#endif

// Scales (when there is a factor) and converts the mix block by block on one
// helper thread, into a ring of blocks ahead of the writer, which takes them
// in order and hands each place back once written. Where no helper runs (one
// usable thread, one block, or the system refuses the thread) the writer
// converts each block itself as it takes it.
class BlocksAhead {
 public:
  BlocksAhead(std::span<double> samples, std::optional<double> scale)
      : samples_(samples),
        scale_(scale),
        blocks_((samples.size() + blockSamples - 1) / blockSamples),
        ring_(ringBlocks * blockSamples) {
    if (blocks_ < 2 || detail::usableThreads() == 1) return;
    try {
      helper_ = std::thread([this] { convertAhead(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  BlocksAhead(const BlocksAhead&) = delete;
  BlocksAhead& operator=(const BlocksAhead&) = delete;
  ~BlocksAhead() { stop(); }

  size_t blocks() const { return blocks_; }

  // The 16-bit values of `block`; every block before it must have been released.
  std::span<const int16_t> take(size_t block) {
    if (!helper_.joinable()) convert(block);
    for (size_t done = converted_.load(std::memory_order_acquire); done <= block;
         done = converted_.load(std::memory_order_acquire)) {
      converted_.wait(done, std::memory_order_acquire);
    }
    return std::span(ring_).subspan(block % ringBlocks * blockSamples, blockSize(block));
  }

  void release(size_t block) {
    released_.store(block + 1, std::memory_order_release);
    if (signals(block)) released_.notify_one();
  }

  // Stops the helper; returns how many samples have been scaled.
  size_t stop() {
    if (helper_.joinable()) {
      stopped_.store(true, std::memory_order_relaxed);
      released_.store(blocks_, std::memory_order_release);  // wakes a waiting helper
      released_.notify_one();
      helper_.join();
    }
    return std::min(converted_.load(std::memory_order_acquire) * blockSamples, samples_.size());
  }

 private:
  static constexpr size_t ringBlocks = 32;
  static constexpr size_t signalBlocks = 8;

  size_t blockSize(size_t block) const { return std::min(blockSamples, samples_.size() - block * blockSamples); }

  void convertAhead() {
    for (size_t block = 0; block < blocks_; ++block) {
      for (size_t free = released_.load(std::memory_order_acquire);
           block >= free + ringBlocks && !stopped_.load(std::memory_order_relaxed);
           free = released_.load(std::memory_order_acquire)) {
        released_.wait(free, std::memory_order_acquire);
      }
      if (stopped_.load(std::memory_order_relaxed)) return;
      convert(block);
    }
  }

  void convert(size_t block) {
    const std::span<double> samples = samples_.subspan(block * blockSamples, blockSize(block));
    if (scale_) detail::scale(samples, *scale_);
    toPCM16(samples, ring_.data() + block % ringBlocks * blockSamples);
    converted_.store(block + 1, std::memory_order_release);
    if (signals(block)) converted_.notify_one();
  }

  // Whether finishing `block` wakes the other side: only every few blocks,
  // since a wake costs a system call, and the ring always holds a signalling
  // block between the two.
  bool signals(size_t block) const { return (block + 1) % signalBlocks == 0 || block + 1 == blocks_; }

  const std::span<double> samples_;
  const std::optional<double> scale_;
  const size_t blocks_;
  std::vector<int16_t> ring_;
  std::atomic<size_t> converted_{0};  // blocks scaled and converted, all before this
  std::atomic<size_t> released_{0};   // blocks the writer is done with, all before this
  std::atomic<bool> stopped_{false};
  std::thread helper_;
};

// The factor that brings samples of `peak` to the target peak, or nothing
// when there are none or they are too quiet to be amplified.
std::optional<double> normalizingFactor(size_t samples, double peak) {
  if (samples == 0 || peak < silenceThreshold) return std::nullopt;
  return targetPeak / peak;
}

double peakOf(const MixBuffer& mix) {
  return mix.knownPeak() ? *mix.knownPeak() : detail::peakInParallel(mix.samples());
}

WAVHeader makeHeader(double sampleRate, size_t samples) {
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
  const double peak = peakOf(buffer);
  const std::optional<double> scale = normalizingFactor(buffer.size(), peak);
  if (scale) detail::scaleInParallel(buffer.changeSamples(), *scale);
  buffer.notePeak(scale ? detail::scaledPeak(peak, *scale) : peak);
}

MaybeError Generator::WriteWAV(const std::string& filename, MixBuffer& samples) const {
  auto created = createFor(filename, samples.size());
  if (!created.ok()) return created.error();
  platform::OutputFile& file = created.value();
  const double peak = peakOf(samples);
  const std::optional<double> scale = normalizingFactor(samples.size(), peak);
  const std::span<double> mix = samples.changeSamples();

  MaybeError error = file.WriteAll(HeaderBytes(makeHeader(sampleRate, mix.size())).bytes());
  BlocksAhead converting(mix, scale);
  for (size_t block = 0; !error && block < converting.blocks(); ++block) {
    error = file.WriteAll(std::as_bytes(converting.take(block)));
    converting.release(block);
  }
  // After a failed write the caller still holds a normalised mix.
  const size_t scaled = converting.stop();
  if (scale) detail::scaleInParallel(mix.subspan(scaled), *scale);
  samples.notePeak(scale ? detail::scaledPeak(peak, *scale) : peak);
  return error;
}

}  // namespace vorlo::audio
