/*
 * Computes the part of one track's note that falls in a stretch of the mix, then adds it there in
 * stereo. The first step writes only to the caller's note object, so each thread needs one of its
 * own. The second places the tone relative to the stretch's start, which must not lie after the
 * note's first frame.
 */
#include "lib/audio/track_voice.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "lib/audio/panned_add.h"
#include "lib/audio/pattern_steps.h"
#include "lib/audio/pitch.h"

namespace vorlo::audio::detail {
namespace {

// Constant power: left² + right² = 1 for a pan from −1 (left) to 1 (right).
double leftGainOf(double pan) { return std::sqrt(1 - (pan + 1) / 2); }
double rightGainOf(double pan) { return std::sqrt((pan + 1) / 2); }

}  // namespace

TrackVoice::TrackVoice(const BeatGrid& grid, schema::Track track)
    : grid_(grid),
      track_(std::move(track)),
      waveform_(waveformNamed(track_.Instrument)),
      amplitude_(track_.Volume * 0.5),
      leftGain_(leftGainOf(track_.Pan)),
      rightGain_(rightGainOf(track_.Pan)) {}

void TrackVoice::prepare(int64_t beat, int64_t from, int64_t to, PreparedNote& note) const {
  // Cleared first, so that every early return leaves a rest even in a reused note.
  note.count = 0;
  const int64_t entry = EntryAtBeat(static_cast<int64_t>(track_.Pattern.size()), track_.Loop, beat);
  if (entry < 0) return;
  const std::string& text = track_.Pattern[static_cast<size_t>(entry)];
  if (isRest(text)) return;

  // With 22050.5 samples per beat, beats 1 and 2 start at frames 22050 and 44101, but a note lasts
  // 22050 frames, so frame 44100 gets nothing from this track.
  const int64_t startSample = grid_.slotStart(beat);
  if (startSample >= grid_.frames) return;
  // Every note lasts the whole frames of one beat from its own start, cut
  // at the end of the song.
  const int64_t endSample =
      std::min(startSample + static_cast<int64_t>(grid_.samplesPerBeat), grid_.frames);
  const int64_t first = std::max(from, startSample);
  const int64_t end = std::min(to, endSample);
  if (first >= end) return;
  // The whole note's duration, not the part's: for a note on [900, 1400) and a stretch from 1000,
  // the offset is 100 and the count 400.
  const double duration = static_cast<double>(endSample - startSample) / grid_.sampleRate;
  renderNotePart(note.audioData, grid_.sampleRate, waveform_, noteToFreq(text), duration, amplitude_,
                 static_cast<size_t>(first - startSample), static_cast<size_t>(end - first));
  note.startSample = first;
  note.count = note.audioData.size();
}

void TrackVoice::add(const PreparedNote& note, double* stretch, int64_t stretchStart) const {
  addPanned(stretch + 2 * (note.startSample - stretchStart), note.audioData.data(), note.count,
            leftGain_, rightGain_);
}

}  // namespace vorlo::audio::detail
