#pragma once

#include <span>
#include <vector>

#include "lib/audio/beat_grid.h"
#include "lib/audio/mix_buffer.h"
#include "lib/audio/track_voice.h"

namespace vorlo::audio::detail {

// What one thread needs to render tasks: its tone buffer, made on the
// calling thread at the longest tone part a task can have, so that running
// out of memory surfaces to the caller instead of inside a pool thread and
// no note allocates.
struct RenderScratch {
  explicit RenderScratch(const BeatGrid& grid);
  PreparedNote note;
};

// Renders one task's stretch into `stretch` (its samples, starting at frame
// task.from, holding zeros or what earlier tracks left): for each beat, each
// track's note in track order, its tone made outside the mix lock and added
// under it before the next is made. Each frame therefore receives its notes
// in track order, the same bits whichever thread renders which task. No note
// part reaches outside the task's stretch.
void renderTask(std::span<const TrackVoice> voices, const BeatGrid& grid, const RenderTask& task,
                double* stretch, MixLock& mixLock, RenderScratch& scratch);

// Renders every task into `mix` on a pool of `threads` threads and returns
// the mix's peak (see peakMagnitude). A task's stretch stays in the cache of
// the one core that adds every note to it, and that then finds the peak of
// the finished stretch while it is still there.
double renderWholeMix(std::span<const TrackVoice> voices, const BeatGrid& grid, MixBuffer& mix,
                      unsigned threads);

// Threads worth rendering `tracks` tracks of `grid` on.
unsigned renderThreads(const BeatGrid& grid, size_t tracks);

}  // namespace vorlo::audio::detail
