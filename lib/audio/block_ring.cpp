#include "lib/audio/block_ring.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/audio/threads.h"

namespace vorlo::audio::detail {
namespace {

constexpr double fullScale = 32767.0;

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

// The ring between the producers and the writer. Producers make pieces in
// the order they take them but finish in any order; `ready_` is where the
// samples stop being all converted, `released_` where the writer's written
// blocks stop. A piece goes into the ring once its end lies within one ring
// of `released_`. A wake is a system call (and more on a virtual machine),
// so the ring holds two pieces a producer, the writer hands places back
// every few blocks (at once before it sleeps), each side spins a little
// before it sleeps, and each wakes the other only when it reaches what the
// other sleeps for.
class BlockRing {
 public:
  BlockRing(SampleSource& source, unsigned producers, size_t ringSamples)
      : source_(source),
        total_(source.begin(source.pieces())),
        ring_(ringSize(source, producers, ringSamples)) {}

  size_t blocks() const { return (total_ + blockSamples - 1) / blockSamples; }

  // Makes `piece` and puts it into the ring, unless the writing stopped.
  void put(unsigned thread, size_t piece) {
    if (stopped_.load(std::memory_order_relaxed)) return;
    const std::span<const double> samples = source_.produce(thread, piece);
    const size_t begin = source_.begin(piece);
    const size_t end = begin + samples.size();
    const auto noRoom = [&] {
      return !stopped_.load(std::memory_order_relaxed) && end > released_.load(std::memory_order_acquire) + ring_.size();
    };
    if (!spinWhile(noRoom)) {
      std::unique_lock lock(mutex_);
      while (noRoom()) {
        wantedRelease_ = std::min(wantedRelease_, end - ring_.size());
        spaceFreed_.wait(lock);
      }
    }
    if (stopped_.load(std::memory_order_relaxed)) return;
    const size_t at = begin % ring_.size();
    const size_t first = std::min(samples.size(), ring_.size() - at);
    toPCM16(samples.first(first), ring_.data() + at);
    toPCM16(samples.subspan(first), ring_.data());
    std::lock_guard lock(mutex_);
    finished_.emplace_back(begin, end);
    size_t ready = ready_.load(std::memory_order_relaxed);
    for (bool advanced = true; advanced;) {
      advanced = false;
      for (size_t i = 0; i < finished_.size(); ++i) {
        if (finished_[i].first != ready) continue;
        ready = finished_[i].second;
        finished_[i] = finished_.back();
        finished_.pop_back();
        advanced = true;
        break;
      }
    }
    ready_.store(ready, std::memory_order_release);
    if (ready >= wantedReady_) {
      wantedReady_ = std::numeric_limits<size_t>::max();
      dataReady_.notify_one();
    }
  }

  // The 16-bit values of `block`; every block before it must have been
  // released. Without producers, the pieces it needs are made here.
  std::span<const int16_t> take(size_t block, bool produced) {
    const size_t end = std::min(total_, (block + 1) * blockSamples);
    const auto notReady = [&] { return ready_.load(std::memory_order_acquire) < end; };
    if (!produced) {
      while (notReady()) {
        handBack();
        put(0, nextPiece_++);
      }
    } else if (seenReady_ < end && !spinWhile(notReady)) {
      std::unique_lock lock(mutex_);
      handBackLocked();
      while (notReady()) {
        wantedReady_ = end;
        dataReady_.wait(lock);
      }
    }
    seenReady_ = ready_.load(std::memory_order_acquire);
    return std::span<const int16_t>(ring_).subspan(block * blockSamples % ring_.size(), end - block * blockSamples);
  }

  void release(size_t block) {
    written_ = std::min(total_, (block + 1) * blockSamples);
    if (written_ - handedBack_ >= handBackSamples) handBack();
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopped_.store(true, std::memory_order_relaxed);
    spaceFreed_.notify_all();
  }

 private:
  static constexpr size_t handBackSamples = 8 * blockSamples;

  // Whole blocks, at least two pieces a producer (and two for the writer)
  // besides what the writer holds back: the piece the writer waits for then
  // always has room, whatever is ahead of it.
  static size_t ringSize(const SampleSource& source, unsigned producers, size_t ringSamples) {
    size_t longest = 0;
    for (size_t piece = 0; piece < source.pieces(); ++piece) {
      longest = std::max(longest, source.begin(piece + 1) - source.begin(piece));
    }
    const size_t samples = std::max(ringSamples, 2 * (size_t{producers} + 1) * longest) + handBackSamples + blockSamples;
    return (samples + blockSamples - 1) / blockSamples * blockSamples;
  }

  void handBack() {
    std::lock_guard lock(mutex_);
    handBackLocked();
  }

  void handBackLocked() {
    handedBack_ = written_;
    released_.store(written_, std::memory_order_release);
    if (written_ >= wantedRelease_) {
      wantedRelease_ = std::numeric_limits<size_t>::max();
      spaceFreed_.notify_all();
    }
  }

  SampleSource& source_;
  const size_t total_;
  std::vector<int16_t> ring_;
  // The writer's own: what it has written, handed back and seen ready, and
  // where no producer runs, the next piece it makes.
  size_t written_ = 0;
  size_t handedBack_ = 0;
  size_t seenReady_ = 0;
  size_t nextPiece_ = 0;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable dataReady_;
  std::condition_variable spaceFreed_;
  std::vector<std::pair<size_t, size_t>> finished_;  // pieces beyond ready_
  // Changed under the mutex, read without it by a side that spins.
  std::atomic<size_t> ready_{0};
  std::atomic<size_t> released_{0};
  size_t wantedReady_ = std::numeric_limits<size_t>::max();
  size_t wantedRelease_ = std::numeric_limits<size_t>::max();
};

}  // namespace

MaybeError writeBlocks(platform::OutputFile& file, SampleSource& source, unsigned producers,
                       size_t ringSamples) {
  BlockRing ring(source, producers, ringSamples);
  std::thread helper;
  if (producers > 0 && ring.blocks() >= 2 && usableThreads() > 1) {
    try {
      helper = std::thread([&] {
        parallelFor(source.pieces(), producers, [&](unsigned thread, size_t piece) { ring.put(thread, piece); });
      });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  MaybeError error;
  for (size_t block = 0; !error && block < ring.blocks(); ++block) {
    error = file.WriteAll(std::as_bytes(ring.take(block, helper.joinable())));
    ring.release(block);
  }
  ring.stop();
  if (helper.joinable()) helper.join();
  return error;
}

}  // namespace vorlo::audio::detail
