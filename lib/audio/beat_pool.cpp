#include "lib/audio/beat_pool.h"

#include <system_error>
#include <thread>
#include <vector>

namespace vorlo::audio {
namespace {

// The first frame of a beat's slot, as every track worker computes it.
int64_t slotStart(const BeatGrid& grid, int64_t beat) {
  return static_cast<int64_t>(static_cast<double>(beat) * grid.samplesPerBeat);
}

}  // namespace

BeatPool::BeatPool(std::span<const TrackWorker> workers, const BeatGrid& grid, MixBuffer& buffer)
    : workers_(workers), grid_(grid), buffer_(buffer) {}

void BeatPool::Run(unsigned threads) {
  ringSize_ = 4 * size_t{threads};
  finished_.reset(new std::atomic<int64_t>[ringSize_]);
  for (size_t i = 0; i < ringSize_; ++i) finished_[i].store(-1, std::memory_order_relaxed);

  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads only take longer
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

void BeatPool::awaitBeat(int64_t beat) {
  std::atomic<int64_t>& slot = finished_[static_cast<size_t>(beat) % ringSize_];
  for (int64_t seen = slot.load(std::memory_order_acquire); seen < beat;
       seen = slot.load(std::memory_order_acquire)) {
    slot.wait(seen, std::memory_order_acquire);
  }
}

void BeatPool::work() {
  PreparedNote note;
  const auto ring = static_cast<int64_t>(ringSize_);
  for (;;) {
    const int64_t beat = nextBeat_.fetch_add(1, std::memory_order_relaxed);
    if (beat >= grid_.beats) return;
    // The ring slot is free once the beat before in it is done. That beat
    // was taken earlier, so its thread never waits for this one.
    if (beat >= ring) awaitBeat(beat - ring);
    // A note may end past the next slot's start when rounding puts slots
    // closer than a beat's length; the frames they share then take the
    // earlier beat's notes first.
    if (beat > 0 && slotStart(grid_, beat - 1) + static_cast<int64_t>(grid_.samplesPerBeat) >
                        slotStart(grid_, beat)) {
      awaitBeat(beat - 1);
    }
    renderBeat(beat, note);
    std::atomic<int64_t>& slot = finished_[static_cast<size_t>(beat % ring)];
    slot.store(beat, std::memory_order_release);
    slot.notify_all();
  }
}

void BeatPool::renderBeat(int64_t beat, PreparedNote& note) {
  bool regionFetched = false;
  for (const TrackWorker& worker : workers_) {
    worker.Prepare(beat, note);
    if (note.count == 0) continue;
    if (!regionFetched) {
      // Fetched into this core's cache before the first addition, outside
      // the lock; a prefetch neither reads nor writes the mix.
      const double* region = buffer_.data() + 2 * note.startSample;
      for (size_t i = 0; i < 2 * note.count; i += 64 / sizeof(double)) {
        __builtin_prefetch(region + i, 1, 3);
      }
      regionFetched = true;
    }
    worker.Add(note, mixLock_, buffer_);
  }
}

}  // namespace vorlo::audio
