#pragma once

#include <functional>
#include <span>
#include <vector>

#include "lib/audio/beat_grid.h"
#include "lib/audio/mix_buffer.h"
#include "lib/audio/mix_lock.h"
#include "lib/audio/threads.h"
#include "lib/audio/track_voice.h"

namespace vorlo::audio::detail {

// How one song's tasks are rendered, by a whole mix and by both passes of a
// render in two: the tasks, the threads for them, each thread's tone buffer
// and each thread's peak (its own, so that no two share one). Everything is
// made here, on the calling thread, at the longest tone part a task can
// have, so that running out of memory surfaces to the caller instead of
// inside a pool thread and no note allocates.
class RenderPlan {
 public:
  // Up to `threads` threads, no more than there are tasks.
  RenderPlan(const BeatGrid& grid, std::span<const TrackVoice> voices, unsigned threads);

  const RenderTasks& tasks() const { return tasks_; }
  unsigned threads() const { return static_cast<unsigned>(notes_.size()); }

  // Renders `task` on `thread` into `stretch` (its samples, starting at
  // frame task.from, holding zeros): for each beat, each track's note in
  // track order, its tone made before it is added, under `mixLock` where
  // the stretch lies in a buffer other threads add to (null where the
  // stretch is the thread's own). Each frame therefore receives its notes
  // in track order, the same bits whichever thread renders which task. No
  // note part reaches outside the task's stretch.
  void render(unsigned thread, const RenderTask& task, double* stretch, MixLock* mixLock);

  // Renders every task on `workers` into the stretch that
  // stretchOf(thread, task) gives, and returns the peak of them all (see
  // peakMagnitude), each stretch's found while it is still in the cache of
  // the core that rendered it.
  double renderAll(Workers& workers, MixLock* mixLock,
                   const std::function<double*(unsigned, const RenderTask&)>& stretchOf);

 private:
  const BeatGrid grid_;
  const std::span<const TrackVoice> voices_;
  const RenderTasks tasks_;
  std::vector<PreparedNote> notes_;
};

// Renders every task into `mix` on up to `threads` threads, each note under
// one mix lock, and returns the mix's peak.
double renderWholeMix(std::span<const TrackVoice> voices, const BeatGrid& grid, MixBuffer& mix,
                      unsigned threads);

// Threads worth rendering `tracks` tracks of `grid` on into a whole mix,
// where every note takes the one mix lock.
unsigned wholeMixThreads(const BeatGrid& grid, size_t tracks);
// The same for a render in two passes, where no note waits for another:
// as many as the work and the memory bound of such a render allow, and the
// writer's.
unsigned twoPassThreads(const BeatGrid& grid, size_t tracks);

}  // namespace vorlo::audio::detail
