/*
 * Converts the pieces of a source to 16-bit samples in a ring and sends them to a sink in order,
 * block by block. Producers take piece numbers from a shared counter, while the writer alone
 * grants slots and advances the ready position. Each slot's two flags carry the hand-off: a grant
 * lets a producer write into the ring, and a ready mark lets the writer read from it.
 */
#include "lib/audio/block_ring.h"

#include <algorithm>

#include "lib/audio/pcm16.h"

namespace vorlo::audio::detail {
namespace {

// Every grant once the writing ends, so that no producer waits for one.
constexpr uint32_t stopMark = UINT32_MAX;

// Sleeps until `flag` holds `wanted` or the stop mark; tells which.
bool waitFor(const std::atomic<uint32_t>& flag, uint32_t wanted) {
  // The acquire load pairs with the release in store, so whoever sees the mark also sees the
  // samples written before it.
  for (uint32_t seen = flag.load(std::memory_order_acquire); seen != wanted;
       seen = flag.load(std::memory_order_acquire)) {
    if (seen == stopMark) return false;
    waitWhile(flag, seen);
  }
  return true;
}

void store(std::atomic<uint32_t>& flag, uint32_t value) {
  flag.store(value, std::memory_order_release);
  wakeAll(flag);
}

}  // namespace

// A piece granted while the writer holds back a block and is a piece ahead
// ends within (slots + 1) pieces and a block of the samples written.
BlockRing::BlockRing(size_t longestPiece, unsigned producers)
    : slots_(size_t{producers} + 2),
      ring_(((slots_ + 1) * longestPiece + blockSamples + blockSamples - 1) / blockSamples * blockSamples),
      slot_(std::make_unique<Slot[]>(slots_)) {}

MaybeError BlockRing::write(SampleSink& sink, SampleSource& source, Workers& workers) {
  total_ = source.begin(source.pieces());
  const size_t blocks = (total_ + blockSamples - 1) / blockSamples;
  // At most 8192 samples make a single block, which leaves nothing to overlap; 8193 make two.
  const bool alone = workers.count() == 1 || blocks < 2;
  // The first grants must be given before the threads start. Later ones follow only after a piece
  // is ready, so without these the writer and the producers would wait for each other.
  if (!alone) grantWhatFits(source);
  MaybeError error;
  const auto writeAll = [&] {
    for (size_t block = 0; !error && block < blocks; ++block) {
      error = sink.take(take(source, block, alone));
    }
    // Also runs after a failed write, where producers may still be asleep waiting for a grant.
    stop();
  };
  if (alone) {
    writeAll();
    return error;
  }
  workers.runOnEach([&](unsigned thread) {
    if (thread == 0) return writeAll();
    for (size_t piece = nextTaken_++; piece < source.pieces() && !stopped_.load(std::memory_order_relaxed);
         piece = nextTaken_++) {
      produce(source, thread, piece);
    }
  });
  return error;
}

void BlockRing::produce(SampleSource& source, unsigned thread, size_t piece) {
  const std::span<const double> samples = source.produce(thread, piece);
  Slot& slot = slot_[piece % slots_];
  // Adding one keeps 0 free for a slot not used yet. With 3 producers there are 5 slots, so piece
  // 7 uses slot 2 with mark 8, which cannot be mistaken for the mark 3 left by piece 2.
  const auto mark = static_cast<uint32_t>(piece + 1);
  if (!waitFor(slot.granted, mark)) return;
  put(samples, source.begin(piece));
  store(slot.ready, mark);
}

void BlockRing::put(std::span<const double> samples, size_t begin) {
  // A piece may run over the ring's end: 1,000 samples at 16,000 in a ring of 16,384 put 384 at
  // the end and 616 at the front.
  const size_t at = begin % ring_.size();
  const size_t first = std::min(samples.size(), ring_.size() - at);
  toPCM16(samples.first(first), ring_.data() + at);
  toPCM16(samples.subspan(first), ring_.data());
}

std::span<const int16_t> BlockRing::take(SampleSource& source, size_t block, bool alone) {
  const size_t begin = block * blockSamples;
  const size_t end = std::min(total_, begin + blockSamples);
  // One block may need several short pieces, and one long piece may serve several blocks without
  // waiting.
  while (readyEnd_ < end) {
    if (alone) {
      put(source.produce(0, nextReady_), source.begin(nextReady_));
    } else {
      waitFor(slot_[nextReady_ % slots_].ready, static_cast<uint32_t>(nextReady_ + 1));
    }
    readyEnd_ = source.begin(++nextReady_);
    if (!alone) grantWhatFits(source);
  }
  // The ring's size is a multiple of blockSamples, so a block never wraps and can be one span.
  return std::span<const int16_t>(ring_).subspan(begin % ring_.size(), end - begin);
}

void BlockRing::grantWhatFits(SampleSource& source) {
  // With 5 slots, pieces 0 to 4 are granted at first; once piece 0 is ready, piece 5 may reuse its
  // slot.
  for (const size_t last = std::min(source.pieces(), nextReady_ + slots_); nextGrant_ < last; ++nextGrant_) {
    store(slot_[nextGrant_ % slots_].granted, static_cast<uint32_t>(nextGrant_ + 1));
  }
}

void BlockRing::stop() {
  stopped_.store(true, std::memory_order_relaxed);
  // Only producers sleep on `granted`, so this wakes all of them; the flag above merely keeps them
  // from taking more pieces.
  for (size_t slot = 0; slot < slots_; ++slot) store(slot_[slot].granted, stopMark);
}

}  // namespace vorlo::audio::detail
