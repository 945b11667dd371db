#include "lib/audio/render_plan.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "lib/audio/sample_passes.h"

namespace vorlo::audio::detail {
namespace {

// Half a core's cache: more of a long stretch would be evicted before use.
constexpr int64_t cachedSamples = 64 * 1024;

// Reads one value of every cache line of `samples` (volatile, so that the
// reads are made though nothing uses them).
void touchLines(const double* samples, int64_t count) {
  constexpr int64_t perLine = 64 / sizeof(double);
  for (int64_t i = 0; i < count; i += perLine) {
    static_cast<void>(*static_cast<const volatile double*>(samples + i));
  }
}

// The longest tone part one task makes. A song without beats may have any
// tempo, a negative one too.
double toneSamplesOf(const BeatGrid& grid) {
  return std::clamp<double>(grid.samplesPerBeat, 0, static_cast<double>(RenderTasks::mostFramesPerTask));
}

// Threads for as much work as `tracks` tracks of `grid` are: none for less
// than this many track frames each, and never more than may run.
double threadsForWork(const BeatGrid& grid, size_t tracks) {
  constexpr double framesPerThread = 1 << 20;
  return std::min(static_cast<double>(usableThreads()),
                  static_cast<double>(grid.frames) * static_cast<double>(tracks) / framesPerThread);
}

unsigned atLeastOne(double threads) {
  return static_cast<unsigned>(std::clamp(threads, 1.0, static_cast<double>(usableThreads())));
}

// What each thread of a render in two passes holds: its stretch of 64-bit
// samples and a piece of 16-bit ones in the writer's ring, besides its tone
// buffer.
size_t twoPassBytesPerThread(const BeatGrid& grid) {
  const auto taskSamples = static_cast<size_t>(2 * RenderTasks(grid).mostFrames());
  return taskSamples * sizeof(double) + taskSamples * sizeof(int16_t) +
         static_cast<size_t>(toneSamplesOf(grid)) * sizeof(double);
}

}  // namespace

RenderPlan::RenderPlan(const BeatGrid& grid, std::span<const TrackVoice> voices, unsigned threads)
    : grid_(grid), voices_(voices), tasks_(grid) {
  notes_.resize(static_cast<size_t>(std::clamp<int64_t>(tasks_.count(), 1, threads)));
  for (PreparedNote& note : notes_) note.audioData.reserve(static_cast<size_t>(toneSamplesOf(grid)) + 1);
}

void RenderPlan::render(unsigned thread, const RenderTask& task, double* stretch, MixLock* mixLock) {
  PreparedNote& note = notes_[thread];
  for (int64_t beat = task.firstBeat; beat < task.endBeat; ++beat) {
    const int64_t start = std::max(grid_.slotStart(beat), task.from);
    if (start >= task.to) break;
    // The beat's part of the stretch is read into this core's cache before
    // the first tone is made, outside the lock, so that the additions under
    // the lock find it there. No other thread adds to it, so the reads race
    // with nothing.
    const int64_t frames = std::min(static_cast<int64_t>(grid_.samplesPerBeat), task.to - start);
    touchLines(stretch + 2 * (start - task.from), std::min(2 * frames, cachedSamples));
    for (const TrackVoice& voice : voices_) {
      voice.prepare(beat, task.from, task.to, note);
      if (note.count == 0) continue;
      if (mixLock == nullptr) {
        voice.add(note, stretch, task.from);
      } else {
        const std::lock_guard lock(*mixLock);
        voice.add(note, stretch, task.from);
      }
    }
  }
}

double RenderPlan::renderAll(Workers& workers, MixLock* mixLock,
                             const std::function<double*(unsigned, const RenderTask&)>& stretchOf) {
  std::vector<double> peaks(threads(), 0.0);
  workers.forEach(static_cast<size_t>(tasks_.count()), [&](unsigned thread, size_t index) {
    const RenderTask task = tasks_[static_cast<int64_t>(index)];
    double* stretch = stretchOf(thread, task);
    render(thread, task, stretch, mixLock);
    peaks[thread] = std::max(peaks[thread], peakMagnitude({stretch, static_cast<size_t>(2 * (task.to - task.from))}));
  });
  return peakMagnitude(peaks);
}

double renderWholeMix(std::span<const TrackVoice> voices, const BeatGrid& grid, MixBuffer& mix,
                      unsigned threads) {
  RenderPlan plan(grid, voices, threads);
  Workers workers(plan.threads());
  MixLock mixLock;
  double* samples = mix.changeSamples().data();
  return plan.renderAll(workers, &mixLock, [&](unsigned, const RenderTask& task) {
    // The task's pages are made by its thread, just before it renders there:
    // beside the other threads' additions and into its own cache.
    mix.makePagesOf(static_cast<size_t>(2 * task.from), static_cast<size_t>(2 * task.to));
    return samples + 2 * task.from;
  });
}

// Besides the work, the tone buffers stay within a bound. About four
// threads make tones as fast as one adds them; a few more make the mix's
// pages, whose cost per frame does not grow with the tracks while the
// additions' does, so with many tracks more threads only wait for the lock
// and slow its handing over.
unsigned wholeMixThreads(const BeatGrid& grid, size_t tracks) {
  constexpr double toneBytesInAll = 48 << 20;
  constexpr double threadsForTones = 4;
  constexpr double tracksPerPageThread = 128;
  constexpr size_t fewTracks = 8;
  const double mostThreads = tracks <= fewTracks
                                 ? static_cast<double>(fewTracks)
                                 : threadsForTones + tracksPerPageThread / static_cast<double>(tracks);
  const double byMemory = toneBytesInAll / (toneSamplesOf(grid) * sizeof(double));
  return atLeastOne(std::min({threadsForWork(grid, tracks), mostThreads, byMemory}));
}

// What all threads hold stays within a bound that, with the program, keeps
// such a render within 16 MiB at common tempos; slower ones get fewer
// threads. Where the second pass has producers, one more thread writes: it
// spends its time in the writes and waiting, so every core can produce.
unsigned twoPassThreads(const BeatGrid& grid, size_t tracks) {
  constexpr double bytesInAll = 11 << 20;
  const double byMemory = bytesInAll / static_cast<double>(twoPassBytesPerThread(grid));
  const unsigned producers = atLeastOne(std::min(threadsForWork(grid, tracks), byMemory - 1));
  return producers > 1 ? producers + 1 : 1;
}

}  // namespace vorlo::audio::detail
