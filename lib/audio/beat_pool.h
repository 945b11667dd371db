#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "lib/audio/mix_buffer.h"
#include "lib/audio/mix_lock.h"
#include "lib/audio/track_worker.h"

namespace vorlo::audio {

// Runs the track workers as tasks on a pool of threads, one beat at a time
// per thread (a run of beats where beats are short): the thread that takes a
// beat makes each track's note of that beat in track order (its tone outside
// the lock), and adds it under the mix lock before it makes the next. Each
// frame therefore receives its notes in track order, the same bits on every
// run and any number of threads; every thread makes tones whatever the
// number of tracks; and a beat's tone and stretch of the mix stay in the
// cache of the one core that adds every note to it, and that then finds the
// peak of the finished stretch while it is still there.
class BeatPool {
 public:
  BeatPool(std::span<const TrackWorker> workers, const BeatGrid& grid, MixBuffer& buffer);

  // Returns once every note has been added, with the peak of the mix (see
  // PeakMagnitude). Runs `threads` threads in all, the calling one among
  // them, and beside them `pageMakers` threads that have the system make the
  // mix's pages a little ahead of the renderer.
  double Run(unsigned threads, unsigned pageMakers = 0);

 private:
  // Renders tasks until none is left; returns the peak of their stretches.
  double work(PreparedNote& note);
  void makePages();
  void renderBeat(int64_t beat, PreparedNote& note);
  // Blocks until `task` (a run of beats) has been rendered in full.
  void awaitTask(int64_t task);

  const std::span<const TrackWorker> workers_;
  const BeatGrid& grid_;
  const MixBuffer& buffer_;
  double* const mix_;
  MixLock mixLock_;
  const int64_t beatsPerTask_;
  size_t ringSize_ = 1;
  // Slot s of the ring holds the latest finished task of the form s + k × size.
  std::unique_ptr<std::atomic<int64_t>[]> finished_;
  alignas(64) std::atomic<int64_t> nextTask_{0};
  alignas(64) std::atomic<size_t> nextPages_{0};  // the next stretch for the page makers
};

}  // namespace vorlo::audio
