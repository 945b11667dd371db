#include "lib/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/cores.h"
#include "lib/audio/helper_threads.h"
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
// A pass over less mix than this (4 MiB) per thread is not worth a thread:
// the passes are bound by memory bandwidth, not by arithmetic.
constexpr size_t kSamplesPerThread = size_t{1} << 19;
// The unit in which helpers scale ahead of the writer: 32 blocks (2 MiB).
constexpr size_t kChunkSamples = 32 * kBlockSamples;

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

// The loops below are written out in SSE2 (part of every x86-64), because the
// compiler will not vectorise comparisons that may meet NaN. Each operation
// is the exact counterpart of the scalar formula, so results match bit for bit.

double PeakMagnitude(std::span<const double> buffer) {
  // Running maxima in several lanes: the largest magnitude that is not NaN is
  // the same whatever order the comparisons are made in, so this equals one
  // scan in buffer order.
  const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  __m128d lanes[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  const double* data = buffer.data();
  const size_t n = buffer.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int lane = 0; lane < 4; ++lane) {
      const __m128d absVal = _mm_and_pd(_mm_loadu_pd(data + i + 2 * lane), magnitudeMask);
      lanes[lane] = _mm_max_pd(absVal, lanes[lane]);  // absVal > max ? absVal : max; NaN never wins
    }
  }
  alignas(16) double folded[8];
  for (int lane = 0; lane < 4; ++lane) _mm_store_pd(folded + 2 * lane, lanes[lane]);
  double maxVal = 0.0;
  for (double value : folded) maxVal = value > maxVal ? value : maxVal;
  for (; i < n; ++i) {
    const double absVal = std::fabs(data[i]);
    if (absVal > maxVal) maxVal = absVal;
  }
  return maxVal;
}

void Scale(std::span<double> buffer, double scale) {
  const __m128d factor = _mm_set1_pd(scale);
  double* data = buffer.data();
  const size_t n = buffer.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_pd(data + i, _mm_mul_pd(_mm_loadu_pd(data + i), factor));
    _mm_storeu_pd(data + i + 2, _mm_mul_pd(_mm_loadu_pd(data + i + 2), factor));
  }
  for (; i < n; ++i) data[i] *= scale;
}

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

double PeakMagnitude(std::span<const double> buffer) {
  double maxVal = 0.0;
  for (double sample : buffer) {
    const double absVal = std::fabs(sample);
    if (absVal > maxVal) maxVal = absVal;
  }
  return maxVal;
}

void Scale(std::span<double> buffer, double scale) {
  for (double& sample : buffer) sample *= scale;
}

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

// Threads for one pass over `samples` values, the calling one included.
unsigned PassThreads(size_t samples) {
  return static_cast<unsigned>(std::clamp<size_t>(samples / kSamplesPerThread, 1, usableCores()));
}

// The largest magnitude that is not NaN is the same whatever order the
// samples are compared in, so the largest of the shares' peaks is exactly the
// peak of one scan in buffer order.
double PeakMagnitudeInParallel(std::span<const double> buffer) {
  const unsigned threads = PassThreads(buffer.size());
  if (threads == 1) return PeakMagnitude(buffer);
  std::vector<double> peaks(threads, 0.0);
  ForEachShare(buffer.size(), threads, [&](unsigned share, size_t begin, size_t end) {
    peaks[share] = PeakMagnitude(buffer.subspan(begin, end - begin));
  });
  double maxVal = 0.0;
  for (double peak : peaks) maxVal = peak > maxVal ? peak : maxVal;
  return maxVal;
}

// Each sample gets its one multiplication, whichever thread makes it.
void ScaleInParallel(std::span<double> buffer, double scale) {
  ForEachShare(buffer.size(), PassThreads(buffer.size()), [&](unsigned, size_t begin, size_t end) {
    Scale(buffer.subspan(begin, end - begin), scale);
  });
}

// Scales the mix chunk by chunk on helper threads while the writer converts
// and writes the chunks before. Every chunk is claimed once from one counter,
// by a helper or by the writer when it finds the chunk it needs unclaimed, so
// each sample is multiplied exactly once. When the object goes away every
// chunk has been scaled, even if the writer stopped early.
class ScaleAhead {
 public:
  ScaleAhead(std::span<double> samples, double scale, unsigned helpers)
      : samples_(samples),
        scale_(scale),
        chunks_((samples.size() + kChunkSamples - 1) / kChunkSamples),
        // At most 8192 flags: the mix is bounded by the header's size fields.
        scaled_(std::make_unique<std::atomic<bool>[]>(chunks_)),
        helpers_(helpers, [this] {
          while (ScaleNextChunk()) {
          }
        }) {}
  ScaleAhead(const ScaleAhead&) = delete;
  ScaleAhead& operator=(const ScaleAhead&) = delete;
  ~ScaleAhead() {
    while (ScaleNextChunk()) {
    }
  }

  // Returns once the sample at `index` and the rest of its chunk are scaled.
  void AwaitScaled(size_t index) {
    std::atomic<bool>& scaled = scaled_[index / kChunkSamples];
    while (!scaled.load(std::memory_order_acquire)) {
      if (!ScaleNextChunk()) scaled.wait(false, std::memory_order_acquire);
    }
  }

 private:
  bool ScaleNextChunk() {
    const size_t chunk = next_.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= chunks_) return false;
    const size_t begin = chunk * kChunkSamples;
    Scale(samples_.subspan(begin, std::min(kChunkSamples, samples_.size() - begin)), scale_);
    scaled_[chunk].store(true, std::memory_order_release);
    scaled_[chunk].notify_all();
    return true;
  }

  const std::span<double> samples_;
  const double scale_;
  const size_t chunks_;
  std::unique_ptr<std::atomic<bool>[]> scaled_;
  std::atomic<size_t> next_{0};
  HelperThreads helpers_;  // last, so that it is joined before the rest goes
};

// The factor that brings the mix to its target peak, or nothing when the mix
// is empty or too quiet to be amplified.
std::optional<double> NormalizationFactor(std::span<const double> buffer) {
  if (buffer.empty()) return std::nullopt;
  const double maxVal = PeakMagnitudeInParallel(buffer);
  if (maxVal < kSilenceThreshold) return std::nullopt;
  return kTargetPeak / maxVal;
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

}  // namespace

void Normalize(std::span<double> buffer) {
  if (auto scale = NormalizationFactor(buffer)) ScaleInParallel(buffer, *scale);
}

MaybeError Generator::WriteWAV(const std::string& filename, std::span<double> samples) const {
  const size_t n = samples.size();
  if (n > kMaxSamples) {
    return Error{"write " + filename + ": mix of " + std::to_string(n) +
                 " samples is too large for a WAV file (at most " + std::to_string(kMaxSamples) + ")"};
  }
  auto created = platform::OutputFile::Create(filename, kFileMode);
  if (!created.ok()) return created.error();
  platform::OutputFile& file = created.value();

  // The normalisation's scaling runs ahead of the conversion on other
  // threads; every sample gets the same single multiplication as in Normalize.
  // After a failed write the caller still holds a fully normalised mix.
  const std::optional<double> scale = NormalizationFactor(samples);
  std::optional<ScaleAhead> scaling;
  if (scale) scaling.emplace(samples, *scale, PassThreads(n) - 1);

  MaybeError error = file.WriteAll(HeaderBytes(MakeHeader(sampleRate, n)).bytes());
  std::array<int16_t, kBlockSamples> int16Buffer;
  for (size_t i = 0; !error && i < n; i += kBlockSamples) {
    if (scaling) scaling->AwaitScaled(i);
    const std::span<const double> block = samples.subspan(i, std::min(kBlockSamples, n - i));
    ToPCM16(block, int16Buffer.data());
    error = file.WriteAll(std::as_bytes(std::span(int16Buffer).first(block.size())));
  }
  return error;
}

}  // namespace vorlo::audio
