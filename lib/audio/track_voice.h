#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/audio/beat_grid.h"
#include "lib/audio/oscillator.h"
#include "schema/song_schema.h"

namespace vorlo::audio::detail {

// The part of one track's note that falls in a task's stretch, ready to be
// added: its tone samples and the frame where the first of them goes.
struct PreparedNote {
  std::vector<double> audioData;  // the tone; its allocation is reused by later notes
  int64_t startSample = 0;
  size_t count = 0;  // tone samples to add; 0 for a rest
};

// One track's notes: it turns the track's beats into tones and adds them,
// panned, into a stretch of the mix. Both steps may run for different beats
// at once.
class TrackVoice {
 public:
  TrackVoice(const BeatGrid& grid, schema::Track track);

  // The part within frames [from, to) of the note of `beat`, or a rest: no
  // lock is taken and nothing is shared.
  void prepare(int64_t beat, int64_t from, int64_t to, PreparedNote& note) const;
  // Adds the note, panned, into `stretch`, the samples of the frames from
  // `stretchStart` on.
  void add(const PreparedNote& note, double* stretch, int64_t stretchStart) const;

 private:
  const BeatGrid grid_;
  const schema::Track track_;
  const Waveform waveform_;
  const double amplitude_;
  const double leftGain_;
  const double rightGain_;
};

}  // namespace vorlo::audio::detail
