#include "lib/audio/beat_pool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "lib/audio/helper_threads.h"
#include "lib/audio/peak.h"

namespace vorlo::audio {
namespace {

constexpr double framesPerTask = 8192;
// Half a core's cache: more of a long beat would be evicted before use.
constexpr int64_t cachedSamples = 64 * 1024;
// The stretch a page maker makes at a time (one huge page), and how far
// ahead of the renderer page makers go (256 MiB).
constexpr size_t pagesSamples = (size_t{2} << 20) / sizeof(double);
constexpr size_t pagesAhead = 128 * pagesSamples;

// Reads one value of every cache line of `samples` (volatile, so that the
// reads are made though nothing uses them).
void touchLines(const double* samples, int64_t count) {
  constexpr int64_t perLine = 64 / sizeof(double);
  for (int64_t i = 0; i < count; i += perLine) {
    static_cast<void>(*static_cast<const volatile double*>(samples + i));
  }
}

// The first frame of a beat's slot, as every track worker computes it.
int64_t slotStart(const BeatGrid& grid, int64_t beat) {
  return static_cast<int64_t>(static_cast<double>(beat) * grid.samplesPerBeat);
}

}  // namespace

BeatPool::BeatPool(std::span<const TrackWorker> workers, const BeatGrid& grid, MixBuffer& buffer)
    : workers_(workers),
      grid_(grid),
      buffer_(buffer),
      mix_(buffer.changeSamples().data()),
      // Short beats are taken a run at a time, so that the cost of taking
      // one stays small beside its notes.
      beatsPerTask_(std::max<int64_t>(
          1, static_cast<int64_t>(std::ceil(framesPerTask / grid.samplesPerBeat)))) {}

double BeatPool::Run(unsigned threads, unsigned pageMakers) {
  ringSize_ = 4 * size_t{threads};
  finished_.reset(new std::atomic<int64_t>[ringSize_]);
  for (size_t i = 0; i < ringSize_; ++i) finished_[i].store(-1, std::memory_order_relaxed);

  // Every thread's tone buffer is made here, on the calling thread, at the
  // longest tone a beat can have: running out of memory then surfaces to the
  // caller instead of inside a pool thread, and no note allocates.
  std::vector<PreparedNote> notes(threads);
  for (PreparedNote& note : notes) note.audioData.reserve(static_cast<size_t>(grid_.samplesPerBeat) + 1);

  HelperThreads pageMaking(pageMakers, [this] { makePages(); });

  // Each thread's peak has a place of its own, so no two threads share one.
  std::vector<double> peaks(threads, 0.0);
  {
    std::atomic<unsigned> nextThread{1};
    HelperThreads helpers(threads - 1, [this, &notes, &peaks, &nextThread] {
      const unsigned thread = nextThread++;
      peaks[thread] = work(notes[thread]);
    });
    peaks[0] = work(notes[0]);
  }
  return PeakMagnitude(peaks);
}

void BeatPool::makePages() {
  const auto samples = static_cast<size_t>(2 * grid_.frames);
  for (size_t begin = nextPages_.fetch_add(pagesSamples); begin < samples;
       begin = nextPages_.fetch_add(pagesSamples)) {
    // Far enough ahead of the renderer, wait for it.
    for (;;) {
      const int64_t task = nextTask_.load(std::memory_order_relaxed);
      const int64_t beat = std::min(task * beatsPerTask_, grid_.beats);
      if (begin < 2 * static_cast<size_t>(slotStart(grid_, beat)) + pagesAhead) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    buffer_.makePagesOf(begin, std::min(begin + pagesSamples, samples));
  }
}

void BeatPool::awaitTask(int64_t task) {
  std::atomic<int64_t>& slot = finished_[static_cast<size_t>(task) % ringSize_];
  for (int64_t seen = slot.load(std::memory_order_acquire); seen < task;
       seen = slot.load(std::memory_order_acquire)) {
    slot.wait(seen, std::memory_order_acquire);
  }
}

double BeatPool::work(PreparedNote& note) {
  const auto ring = static_cast<int64_t>(ringSize_);
  double peak = 0.0;
  for (;;) {
    const int64_t task = nextTask_.fetch_add(1, std::memory_order_relaxed);
    const int64_t first = task * beatsPerTask_;
    if (first >= grid_.beats) return peak;
    // The ring slot is free once the task before in it is done. That task
    // was taken earlier, so its thread never waits for this one.
    if (task >= ring) awaitTask(task - ring);
    // A note may end past the next slot's start when rounding puts slots
    // closer than a beat's length; the frames they share then take the
    // earlier beat's notes first.
    if (first > 0 && slotStart(grid_, first - 1) + static_cast<int64_t>(grid_.samplesPerBeat) >
                         slotStart(grid_, first)) {
      awaitTask(task - 1);
    }
    const int64_t end = std::min(first + beatsPerTask_, grid_.beats);
    const int64_t from = slotStart(grid_, first);
    const int64_t to = slotStart(grid_, end);
    buffer_.makePagesOf(static_cast<size_t>(2 * from), static_cast<size_t>(2 * to));
    for (int64_t beat = first; beat < end; ++beat) renderBeat(beat, note);
    // The slots of the task's beats are final now: no later beat adds to
    // them, and a note of the beat before that reaches into them was added
    // before this task began. The slots of all beats make up the whole mix.
    peak = std::max(peak, PeakMagnitude({mix_ + 2 * from, static_cast<size_t>(2 * (to - from))}));
    std::atomic<int64_t>& slot = finished_[static_cast<size_t>(task % ring)];
    slot.store(task, std::memory_order_release);
    slot.notify_all();
  }
}

void BeatPool::renderBeat(int64_t beat, PreparedNote& note) {
  // The beat's stretch of the mix is read into this core's cache before
  // the first tone is made, outside the lock, so that the additions under
  // the lock find it there instead of in main memory. No other thread adds
  // to the stretch meanwhile, so the reads race with nothing.
  const int64_t start = slotStart(grid_, beat);
  if (start >= grid_.frames) return;
  const int64_t frames = std::min(static_cast<int64_t>(grid_.samplesPerBeat), grid_.frames - start);
  const double* region = mix_ + 2 * start;
  touchLines(region, std::min(2 * frames, cachedSamples));

  for (const TrackWorker& worker : workers_) {
    worker.Prepare(beat, note);
    worker.Add(note, mixLock_, mix_);
  }
}

}  // namespace vorlo::audio
