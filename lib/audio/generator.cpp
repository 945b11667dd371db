#include "lib/audio/generator.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "lib/audio/beat_pool.h"
#include "lib/audio/refusals.h"
#include "lib/audio/threads.h"
#include "lib/audio/track_worker.h"
#include "lib/platform/format.h"
#include "lib/platform/log.h"

namespace vorlo::audio {
namespace {

using platform::FormatFixed;

// Threads for the render: none for less than this many track frames of
// work, and their tone buffers within a bound. About four threads make tones
// as fast as one adds them; a few more make the mix's pages, whose cost per
// frame does not grow with the tracks while the additions' does, so with
// many tracks more threads only wait for the lock and slow its handing over.
unsigned renderThreads(const detail::BeatGrid& grid, size_t tracks) {
  constexpr double framesPerThread = 1 << 20;
  constexpr double toneBytesInAll = 48 << 20;
  constexpr double threadsForTones = 4;
  constexpr double tracksPerPageThread = 128;
  constexpr size_t fewTracks = 8;
  const double mostThreads = tracks <= fewTracks
                                 ? static_cast<double>(fewTracks)
                                 : threadsForTones + tracksPerPageThread / static_cast<double>(tracks);
  const double cores = detail::usableThreads();
  const double byWork = static_cast<double>(grid.frames) * static_cast<double>(tracks) / framesPerThread;
  const double byMemory = toneBytesInAll / (grid.samplesPerBeat * sizeof(double));
  return static_cast<unsigned>(std::clamp(std::min({cores, mostThreads, byWork, byMemory}), 1.0, cores));
}

}  // namespace

Generator NewGenerator() { return Generator{static_cast<double>(SampleRate)}; }

Result<MixBuffer> Generator::Generate(schema::Song song) const {
  detail::BeatGrid grid;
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
  if (grid.beats == 0 || !(grid.samplesPerBeat >= 1) || song.Tracks.empty()) return buffer;

  std::vector<detail::TrackWorker> workers;
  workers.reserve(song.Tracks.size());
  for (schema::Track& track : song.Tracks) workers.emplace_back(grid, std::move(track));
  buffer.notePeak(detail::renderTracks(workers, grid, buffer, renderThreads(grid, workers.size())));
  return buffer;
}

}  // namespace vorlo::audio
