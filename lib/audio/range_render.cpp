#include "lib/audio/range_render.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/audio/sample_passes.h"
#include "lib/audio/threads.h"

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

}  // namespace

RenderScratch::RenderScratch(const BeatGrid& grid) {
  // A song without beats may have any tempo, a negative one too.
  note.audioData.reserve(static_cast<size_t>(
      std::clamp<double>(grid.samplesPerBeat, 0, static_cast<double>(RenderTasks::mostFramesPerTask))) + 1);
}

void renderTask(std::span<const TrackVoice> voices, const BeatGrid& grid, const RenderTask& task,
                double* stretch, MixLock& mixLock, RenderScratch& scratch) {
  for (int64_t beat = task.firstBeat; beat < task.endBeat; ++beat) {
    const int64_t start = std::max(grid.slotStart(beat), task.from);
    if (start >= task.to) break;
    // The beat's part of the stretch is read into this core's cache before
    // the first tone is made, outside the lock, so that the additions under
    // the lock find it there. No other thread adds to it, so the reads race
    // with nothing.
    const int64_t frames = std::min(static_cast<int64_t>(grid.samplesPerBeat), task.to - start);
    touchLines(stretch + 2 * (start - task.from), std::min(2 * frames, cachedSamples));
    for (const TrackVoice& voice : voices) {
      voice.prepare(beat, task.from, task.to, scratch.note);
      voice.add(scratch.note, mixLock, stretch, task.from);
    }
  }
}

double renderWholeMix(std::span<const TrackVoice> voices, const BeatGrid& grid, MixBuffer& mix,
                      unsigned threads) {
  const RenderTasks tasks(grid);
  threads = static_cast<unsigned>(std::clamp<int64_t>(tasks.count(), 1, threads));
  std::vector<RenderScratch> scratch;
  scratch.reserve(threads);
  for (unsigned thread = 0; thread < threads; ++thread) scratch.emplace_back(grid);
  std::vector<double> peaks(threads, 0.0);  // each thread's own, so no two share one
  MixLock mixLock;
  double* samples = mix.changeSamples().data();

  parallelFor(static_cast<size_t>(tasks.count()), threads, [&](unsigned thread, size_t index) {
    const RenderTask task = tasks[static_cast<int64_t>(index)];
    const auto from = static_cast<size_t>(2 * task.from);
    const auto to = static_cast<size_t>(2 * task.to);
    // The task's pages are made by its thread, just before it renders there:
    // beside the other threads' additions and into its own cache.
    mix.makePagesOf(from, to);
    renderTask(voices, grid, task, samples + from, mixLock, scratch[thread]);
    peaks[thread] = std::max(peaks[thread], peakMagnitude({samples + from, to - from}));
  });
  return peakMagnitude(peaks);
}

// Threads for the render: none for less than this many track frames of
// work, and their tone buffers within a bound. About four threads make tones
// as fast as one adds them; a few more make the mix's pages, whose cost per
// frame does not grow with the tracks while the additions' does, so with
// many tracks more threads only wait for the lock and slow its handing over.
unsigned renderThreads(const BeatGrid& grid, size_t tracks) {
  constexpr double framesPerThread = 1 << 20;
  constexpr double toneBytesInAll = 48 << 20;
  constexpr double threadsForTones = 4;
  constexpr double tracksPerPageThread = 128;
  constexpr size_t fewTracks = 8;
  const double mostThreads = tracks <= fewTracks
                                 ? static_cast<double>(fewTracks)
                                 : threadsForTones + tracksPerPageThread / static_cast<double>(tracks);
  const double cores = usableThreads();
  const double byWork = static_cast<double>(grid.frames) * static_cast<double>(tracks) / framesPerThread;
  const double toneSamples = std::min<double>(grid.samplesPerBeat, static_cast<double>(RenderTasks::mostFramesPerTask));
  const double byMemory = toneBytesInAll / (toneSamples * sizeof(double));
  return static_cast<unsigned>(std::clamp(std::min({cores, mostThreads, byWork, byMemory}), 1.0, cores));
}

}  // namespace vorlo::audio::detail
