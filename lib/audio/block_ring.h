#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/threads.h"
#include "lib/platform/error.h"

namespace vorlo::audio::detail {

// The writer's block: 8192 samples, one write each.
inline constexpr size_t blockSamples = 8192;

// The samples of a WAV file, made in pieces in order: piece k holds samples
// [begin(k), begin(k + 1)), and begin(pieces()) is their count.
class SampleSource {
 public:
  virtual size_t pieces() const = 0;
  virtual size_t begin(size_t piece) const = 0;
  // The final (scaled) values of `piece`, made on `thread` (a number of the
  // Workers that write); valid until that thread's next call.
  virtual std::span<double> produce(unsigned thread, size_t piece) = 0;

 protected:
  ~SampleSource() = default;
};

// The hand-off from the threads that make a file's pieces to the one that
// writes it: a ring of 16-bit values with a slot for each piece in it, a
// piece a producer and two more, so that every producer can hold one while
// the writer waits for another. A producer makes the piece it took, waits
// until the writer has granted that piece its slot, converts it into the
// ring and marks it ready. The writer takes blocks in order, waiting where
// the next piece is not ready, and grants a slot as it takes the piece a
// ring of slots earlier; the ring holds as many of the longest pieces and
// one more, and a block, beyond the block being written, so the granted
// piece then fits. A sleeper is woken only when its piece fits, each time
// for a whole piece, and only by the one side that can let it on.
class BlockRing {
 public:
  // Room for pieces of at most `longestPiece` samples from `producers`
  // threads ahead of the writer, all allocated here.
  BlockRing(size_t longestPiece, unsigned producers);
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // Sends the samples of `source` as 16-bit values to `sink`, one block at
  // a time in order, and returns the first error the sink gives. Thread 0 of
  // `workers` writes; the others make the pieces. Alone, the writer makes
  // each piece when it needs it. On a failed write the producers stop;
  // pieces not yet taken are never made. A ring serves one write.
  MaybeError write(SampleSink& sink, SampleSource& source, Workers& workers);

 private:
  struct alignas(64) Slot {  // a cache line each, so that no two threads write one line
    std::atomic<uint32_t> granted{0};  // k + 1 once piece k may go into the slot
    std::atomic<uint32_t> ready{0};    // k + 1 once piece k is in the ring
  };

  void produce(SampleSource& source, unsigned thread, size_t piece);
  void put(std::span<const double> samples, size_t begin);
  std::span<const int16_t> take(SampleSource& source, size_t block, bool alone);
  void grantWhatFits(SampleSource& source);
  void stop();

  const size_t slots_;
  std::vector<int16_t> ring_;
  std::unique_ptr<Slot[]> slot_;
  std::atomic<size_t> nextTaken_{0};
  std::atomic<bool> stopped_{false};
  // The writer's own: where the ready samples end, the first piece not seen
  // ready and the first not granted.
  size_t total_ = 0;
  size_t readyEnd_ = 0;
  size_t nextReady_ = 0;
  size_t nextGrant_ = 0;
};

}  // namespace vorlo::audio::detail
