#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/audio/mix_lock.h"
#include "lib/audio/oscillator.h"
#include "schema/song_schema.h"

namespace vorlo::audio::detail {

// The beat grid of one song, read-only while the tracks render.
struct BeatGrid {
  double sampleRate = 0;
  double samplesPerBeat = 0;
  int64_t beats = 0;   // the song's length in beats
  int64_t frames = 0;  // the mix's length in frames

  // The first frame of a beat's slot.
  int64_t slotStart(int64_t beat) const {
    return static_cast<int64_t>(static_cast<double>(beat) * samplesPerBeat);
  }
};

// One beat of one track, ready to be added: its tone and where it goes.
struct PreparedNote {
  std::vector<double> audioData;  // the tone; its allocation is reused by later notes
  int64_t startSample = 0;
  size_t count = 0;  // tone samples that fall inside the mix; 0 for a rest
};

// The worker of one track: it turns the track's beats into tones and adds
// them, panned, into the mix. Both steps may run for different beats at once.
class TrackWorker {
 public:
  TrackWorker(const BeatGrid& grid, schema::Track track);

  // The note of `beat`, or a rest: no lock is taken and nothing is shared.
  void prepare(int64_t beat, PreparedNote& note) const;
  // Adds the note into the mix `samples` under `mixLock`, held once for the note.
  void add(const PreparedNote& note, MixLock& mixLock, double* samples) const;

 private:
  const BeatGrid grid_;
  const schema::Track track_;
  const Waveform waveform_;
  const double amplitude_;
  const double leftGain_;
  const double rightGain_;
};

}  // namespace vorlo::audio::detail
