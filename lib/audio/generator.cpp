#include "lib/audio/generator.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "lib/platform/format.h"
#include "lib/platform/log.h"

namespace vorlo::audio {
namespace {

using platform::FormatFixed;
using platform::FormatShortest;

// The beat grid of one song, shared read-only by every track worker.
struct BeatGrid {
  double samplesPerBeat = 0;
  int64_t beats = 0;   // the song's length in beats
  int64_t frames = 0;  // the mix's length in frames
};

// The reason the song cannot be rendered, checked before anything is
// allocated; empty when it can.
MaybeError invalidSong(const schema::Song& song, double samplesPerBeat) {
  if (song.Length < 0) {
    return Error{"invalid length: " + std::to_string(song.Length) + " bars (must not be negative)"};
  }
  if (song.Length > 0 && song.BPM < 1) {
    return Error{"invalid tempo: " + std::to_string(song.BPM) + " BPM (must be at least 1)"};
  }
  const bool beatsOverflow = song.Length > std::numeric_limits<int64_t>::max() / 4;
  // Truncation keeps the frame count at most MaxFrames exactly when the
  // product stays below MaxFrames + 1.
  if (beatsOverflow || static_cast<double>(song.Length) * 4 * samplesPerBeat >=
                           static_cast<double>(MaxFrames + 1)) {
    return Error{"song too long: " + std::to_string(song.Length) + " bars at " +
                 std::to_string(song.BPM) + " BPM (a WAV file holds at most " +
                 std::to_string(MaxFrames) + " frames)"};
  }
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    const double pan = song.Tracks[i].Pan;
    if (!(pan >= -1 && pan <= 1)) {
      return Error{"invalid pan on track " + std::to_string(i + 1) + ": " + FormatShortest(pan) +
                   " (must lie within -1..1)"};
    }
  }
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    const double volume = song.Tracks[i].Volume;
    if (!std::isfinite(volume)) {
      return Error{"invalid volume on track " + std::to_string(i + 1) + ": " +
                   FormatShortest(volume) + " (must be a finite number)"};
    }
  }
  return std::nullopt;
}

class TrackWorker {
 public:
  TrackWorker(const Generator& generator, const BeatGrid& grid, schema::Track track,
              std::mutex& mixLock, MixBuffer& buffer)
      : generator_(generator), grid_(grid), track_(std::move(track)), mixLock_(mixLock),
        buffer_(buffer) {}

  void operator()() const {
    if (track_.Pattern.empty()) return;
    // A slot shorter than one frame gives every note an empty tone. Compared
    // as a double: a song of no beats may have an infinite beat length.
    if (grid_.frames == 0 || !(grid_.samplesPerBeat >= 1)) return;

    const double pan = (track_.Pan + 1) / 2;
    const double leftGain = std::sqrt(1 - pan);
    const double rightGain = std::sqrt(pan);
    const double amplitude = track_.Volume * 0.5;
    const int64_t entries = static_cast<int64_t>(track_.Pattern.size());

    for (int64_t beat = 0; beat < grid_.beats; ++beat) {
      const int64_t startSample =
          static_cast<int64_t>(static_cast<double>(beat) * grid_.samplesPerBeat);
      // Slots start later with every beat, so none after this one sounds.
      if (startSample >= grid_.frames) break;
      if (!track_.Loop && beat >= entries) break;
      const std::string& note = track_.Pattern[static_cast<size_t>(beat % entries)];
      if (note.empty() || note == ".") continue;

      int64_t endSample = startSample + static_cast<int64_t>(grid_.samplesPerBeat);
      if (endSample > grid_.frames) endSample = grid_.frames;
      const double duration =
          static_cast<double>(endSample - startSample) / generator_.sampleRate;
      const std::vector<double> audioData =
          generator_.generateOscillator(track_.Instrument, noteToFreq(note), duration, amplitude);
      if (audioData.empty()) continue;

      std::lock_guard lock(mixLock_);
      const size_t count = std::min<size_t>(audioData.size(),
                                            static_cast<size_t>(grid_.frames - startSample));
      double* frame = buffer_.data() + 2 * startSample;
      for (size_t i = 0; i < count; ++i) {
        frame[2 * i] += audioData[i] * leftGain;
        frame[2 * i + 1] += audioData[i] * rightGain;
      }
    }
  }

 private:
  const Generator& generator_;
  const BeatGrid& grid_;
  const schema::Track track_;
  std::mutex& mixLock_;
  MixBuffer& buffer_;
};

}  // namespace

Generator NewGenerator() { return Generator{static_cast<double>(SampleRate)}; }

Result<MixBuffer> Generator::Generate(schema::Song song) const {
  BeatGrid grid;
  const double bpm = static_cast<double>(song.BPM);
  grid.samplesPerBeat = (60 / bpm) * sampleRate;
  platform::Log("Generating song at " + FormatFixed(bpm, 1) +
                " BPM, sample rate: " + FormatFixed(sampleRate, 0) +
                ", samples per beat: " + FormatFixed(grid.samplesPerBeat, 1) + "\n");
  grid.beats = song.CalculateTotalLength();
  platform::Log("Total song length: " + FormatFixed(static_cast<double>(grid.beats), 1) + " beats");

  if (auto error = invalidSong(song, grid.samplesPerBeat)) return *error;
  // Zero beats make zero frames at any tempo, even an unbounded beat length.
  grid.frames = grid.beats == 0 ? 0
                                : static_cast<int64_t>(static_cast<double>(grid.beats) *
                                                       grid.samplesPerBeat);

  MixBuffer buffer;
  try {
    buffer.assign(static_cast<size_t>(2 * grid.frames), 0.0);
  } catch (const std::bad_alloc&) {
    return Error{"not enough memory for " + std::to_string(grid.frames) + " frames"};
  }
  if (grid.frames == 0) platform::Log("Warning: Zero samples calculated for song");

  std::mutex mixLock;
  std::vector<std::thread> workers;
  workers.reserve(song.Tracks.size());
  for (schema::Track& track : song.Tracks) {
    TrackWorker worker(*this, grid, std::move(track), mixLock, buffer);
    try {
      workers.emplace_back(worker);
    } catch (const std::system_error&) {
      // Out of threads: this track renders on the calling thread instead.
      worker();
    }
  }
  for (std::thread& worker : workers) worker.join();
  return buffer;
}

}  // namespace vorlo::audio
