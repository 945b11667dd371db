#pragma once

#include <span>

#include "lib/audio/mix_buffer.h"
#include "lib/audio/track_worker.h"

namespace vorlo::audio::detail {

// Renders every track into `mix` on a pool of `threads` threads and returns
// the mix's peak (see peakMagnitude). A thread takes a beat (a run of beats
// where beats are short) and makes each track's note of it in track order,
// its tone outside the mix lock, adding it under the lock before it makes
// the next. Each frame therefore receives its notes in track order, the same
// bits on every run and any number of threads; and a beat's stretch of the
// mix stays in the cache of the one core that adds every note to it, and
// that then finds the peak of the finished stretch while it is still there.
double renderTracks(std::span<const TrackWorker> workers, const BeatGrid& grid, MixBuffer& mix,
                    unsigned threads);

}  // namespace vorlo::audio::detail
