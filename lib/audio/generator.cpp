#include "lib/audio/generator.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "lib/audio/beat_pool.h"
#include "lib/audio/cores.h"
#include "lib/audio/refusals.h"
#include "lib/audio/track_worker.h"
#include "lib/platform/format.h"
#include "lib/platform/log.h"

namespace vorlo::audio {
namespace {

using platform::FormatFixed;

// With this many tracks or fewer, a frame has so few notes to add that
// making its page is a large part of its cost, most of all where the memory
// is fresh to the machine: the cores the renderer leaves idle then make
// pages ahead of it ("long", 4 tracks: 2.0-2.1 s instead of 2.5-3.6 s after
// other programs had run; with 16 tracks they slowed "medium" by a tenth).
constexpr size_t fewTracks = 8;

// Threads for the render: enough to keep the lock busy and, beside it, to
// make the mix's pages, but none for less than this many track frames of
// work, and their tone buffers within a bound. The additions are made one at
// a time, and about four threads make tones as fast as one adds them; the
// rest of a thread's time goes to making its stretch's pages, whose cost per
// frame does not grow with the tracks while the additions' does. So threads
// beyond four pay off with few tracks and only wait for the lock with many,
// where their waiting slows its handing over ("large", 64 tracks: 1.27 s on
// 15 threads, 1.05-1.14 s on 8, 0.96-1.09 s on 6; "medium", 16 tracks, on
// fresh memory: 0.13-0.15 s on 12, 0.15-0.19 s on 8). Songs of few tracks also
// have page makers on the cores left idle, so they keep to eight.
unsigned renderThreads(const BeatGrid& grid, size_t tracks) {
  constexpr double framesPerThread = 1 << 20;
  constexpr double toneBytesInAll = 48 << 20;
  constexpr double threadsForTones = 4;
  constexpr double tracksPerPageThread = 128;
  const double mostThreads = tracks <= fewTracks
                                 ? 8
                                 : threadsForTones + tracksPerPageThread / static_cast<double>(tracks);
  const double cores = usableCores();
  const double byWork = static_cast<double>(grid.frames) * static_cast<double>(tracks) / framesPerThread;
  const double byMemory = toneBytesInAll / (grid.samplesPerBeat * sizeof(double));
  return static_cast<unsigned>(std::clamp(std::min({cores, mostThreads, byWork, byMemory}), 1.0, cores));
}

}  // namespace

Generator NewGenerator() { return Generator{static_cast<double>(SampleRate)}; }

Result<MixBuffer> Generator::Generate(schema::Song song) const {
  BeatGrid grid;
  grid.sampleRate = sampleRate;
  grid.samplesPerBeat = SamplesPerBeat(song.BPM, sampleRate);
  platform::Log("Generating song at " + FormatFixed(static_cast<double>(song.BPM), 1) +
                " BPM, sample rate: " + FormatFixed(sampleRate, 0) +
                ", samples per beat: " + FormatFixed(grid.samplesPerBeat, 1) + "\n");
  grid.beats = song.CalculateTotalLength();
  platform::Log("Total song length: " + FormatFixed(static_cast<double>(grid.beats), 1) + " beats");

  MaybeError refused;
  FindRefusals(song, grid.samplesPerBeat, [&](const Refusal& refusal) {
    refused = Error{refusal.text};
    return false;
  });
  if (refused) return *refused;
  grid.frames = FrameCount(grid.beats, grid.samplesPerBeat);

  MixBuffer buffer;
  try {
    buffer = MixBuffer(static_cast<size_t>(2 * grid.frames));
  } catch (const std::bad_alloc&) {
    return Error{"not enough memory for " + std::to_string(grid.frames) + " frames"};
  }
  if (grid.frames == 0) platform::Log("Warning: Zero samples calculated for song");

  // With beats (so a tempo of at least 1) but a slot shorter than one frame,
  // every note's tone is empty: however many beats, the song is silence.
  if (grid.beats == 0 || !(grid.samplesPerBeat >= 1)) return buffer;

  if (song.Tracks.empty()) return buffer;

  std::vector<TrackWorker> workers;
  workers.reserve(song.Tracks.size());
  for (schema::Track& track : song.Tracks) workers.emplace_back(grid, std::move(track));
  const unsigned threads = renderThreads(grid, workers.size());
  const unsigned pageMakers = workers.size() <= fewTracks ? usableCores() - threads : 0;
  buffer.notePeak(BeatPool(workers, grid, buffer).Run(threads, pageMakers));
  return buffer;
}

}  // namespace vorlo::audio
