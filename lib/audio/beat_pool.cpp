#include "lib/audio/beat_pool.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lib/audio/sample_passes.h"
#include "lib/audio/threads.h"

namespace vorlo::audio::detail {
namespace {

// Short beats are taken a run of about this many frames at a time, so that
// taking one costs little beside its notes.
constexpr double framesPerTask = 8192;
// Half a core's cache: more of a long beat would be evicted before use.
constexpr int64_t cachedSamples = 64 * 1024;

// Reads one value of every cache line of `samples` (volatile, so that the
// reads are made though nothing uses them).
void touchLines(const double* samples, int64_t count) {
  constexpr int64_t perLine = 64 / sizeof(double);
  for (int64_t i = 0; i < count; i += perLine) {
    static_cast<void>(*static_cast<const volatile double*>(samples + i));
  }
}

void renderBeat(std::span<const TrackWorker> workers, const BeatGrid& grid, int64_t beat,
                double* samples, MixLock& mixLock, PreparedNote& note) {
  const int64_t start = grid.slotStart(beat);
  if (start >= grid.frames) return;
  // Every note lies within its own slot, so tasks share no frame and each
  // task's stretch is final when the task is: slotStart(b) + ⌊s⌋ exceeds
  // slotStart(b + 1) only if b × s rounds up to a whole number while s lies
  // less than that rounding (under 2^-23 within a WAV file) above one, and a
  // whole-number tempo puts s that close only by the rounding of a whole
  // beat length, which b times over stays under 2^-21.
  assert(beat + 1 >= grid.beats ||
         start + static_cast<int64_t>(grid.samplesPerBeat) <= grid.slotStart(beat + 1));
  // The stretch is read into this core's cache before the first tone is
  // made, outside the lock, so that the additions under the lock find it
  // there. No other thread adds to it meanwhile, so the reads race with nothing.
  const int64_t frames = std::min(static_cast<int64_t>(grid.samplesPerBeat), grid.frames - start);
  touchLines(samples + 2 * start, std::min(2 * frames, cachedSamples));
  for (const TrackWorker& worker : workers) {
    worker.prepare(beat, note);
    worker.add(note, mixLock, samples);
  }
}

}  // namespace

double renderTracks(std::span<const TrackWorker> workers, const BeatGrid& grid, MixBuffer& mix,
                    unsigned threads) {
  const int64_t beatsPerTask =
      std::max<int64_t>(1, static_cast<int64_t>(std::ceil(framesPerTask / grid.samplesPerBeat)));
  const int64_t tasks = (grid.beats + beatsPerTask - 1) / beatsPerTask;
  threads = static_cast<unsigned>(std::clamp<int64_t>(tasks, 1, threads));

  // Every thread's tone buffer is made here, on the calling thread, at the
  // longest tone a beat can have: running out of memory then surfaces to the
  // caller instead of inside a pool thread, and no note allocates.
  std::vector<PreparedNote> notes(threads);
  for (PreparedNote& note : notes) note.audioData.reserve(static_cast<size_t>(grid.samplesPerBeat) + 1);
  std::vector<double> peaks(threads, 0.0);  // each thread's own, so no two share one
  MixLock mixLock;
  double* samples = mix.changeSamples().data();

  parallelFor(static_cast<size_t>(tasks), threads, [&](unsigned thread, size_t task) {
    const int64_t first = static_cast<int64_t>(task) * beatsPerTask;
    const int64_t end = std::min(first + beatsPerTask, grid.beats);
    const int64_t from = grid.slotStart(first);
    const int64_t to = grid.slotStart(end);
    // The task's pages are made by its thread, just before it renders there:
    // beside the other threads' additions and into its own cache.
    mix.makePagesOf(static_cast<size_t>(2 * from), static_cast<size_t>(2 * to));
    for (int64_t beat = first; beat < end; ++beat) renderBeat(workers, grid, beat, samples, mixLock, notes[thread]);
    peaks[thread] = std::max(peaks[thread], peakMagnitude({samples + 2 * from, static_cast<size_t>(2 * (to - from))}));
  });
  return peakMagnitude(peaks);
}

}  // namespace vorlo::audio::detail
