#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorlo::audio::detail {

// The beat grid of one song, read-only while the tracks render.
struct BeatGrid {
  double sampleRate = 0;
  double samplesPerBeat = 0;
  int64_t beats = 0;   // the song's length in beats
  int64_t frames = 0;  // the mix's length in frames

  // The first frame of a beat's slot; slotStart(beats) is `frames`. Every
  // note lies within its own slot, so tasks share no frame and each task's
  // stretch is final when the task is: slotStart(b) + ⌊s⌋ exceeds
  // slotStart(b + 1) only if b × s rounds up to a whole number while s lies
  // less than that rounding (under 2^-23 within a WAV file) above one, and a
  // whole-number tempo puts s that close only by the rounding of a whole
  // beat length, which b times over stays under 2^-21. SlotTest sweeps the
  // tempos; a task clips its notes to its stretch all the same.
  int64_t slotStart(int64_t beat) const {
    return static_cast<int64_t>(static_cast<double>(beat) * samplesPerBeat);
  }
};

// A stretch of the mix rendered as one piece: whole beats, part of one long
// beat, or part of a song too fast for any note to last a frame.
struct RenderTask {
  int64_t firstBeat = 0;
  int64_t endBeat = 0;  // after the last beat that sounds in the stretch
  int64_t from = 0;     // the stretch's frames [from, to)
  int64_t to = 0;
};

// The song's frames cut into tasks, in order and without gaps: runs of
// beats where beats are short, so that taking one costs little beside its
// notes; parts of a beat where beats are long, so that what a task holds
// stays bounded at the slowest tempo.
class RenderTasks {
 public:
  // Short beats are taken a run of about this many frames at a time.
  static constexpr double framesPerRun = 8192;
  // A longer beat is cut into parts of at most this many frames.
  static constexpr int64_t mostFramesPerTask = int64_t{1} << 16;

  explicit RenderTasks(const BeatGrid& grid) : grid_(grid) {
    if (grid.beats == 0) return;
    if (!(grid.samplesPerBeat >= 1)) {
      // No note is a frame long: the frames are silence, in parts.
      count_ = (grid.frames + mostFramesPerTask - 1) / mostFramesPerTask;
    } else if (grid.samplesPerBeat <= static_cast<double>(mostFramesPerTask)) {
      beatsPerTask_ = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(framesPerRun / grid.samplesPerBeat)));
      count_ = (grid.beats + beatsPerTask_ - 1) / beatsPerTask_;
    } else {
      // A slot is ⌊s⌋ or ⌈s⌉ frames long; the rounding of the slot starts
      // can add one more.
      partsPerBeat_ = (static_cast<int64_t>(grid.samplesPerBeat) + 1 + mostFramesPerTask) / mostFramesPerTask;
      count_ = grid.beats * partsPerBeat_;
    }
  }

  int64_t count() const { return count_; }

  RenderTask operator[](int64_t task) const {
    if (beatsPerTask_ == 0 && partsPerBeat_ == 0) {
      return {0, 0, task * mostFramesPerTask, std::min((task + 1) * mostFramesPerTask, grid_.frames)};
    }
    if (partsPerBeat_ == 0) {
      const int64_t first = task * beatsPerTask_;
      const int64_t end = std::min(first + beatsPerTask_, grid_.beats);
      return {first, end, grid_.slotStart(first), grid_.slotStart(end)};
    }
    const int64_t beat = task / partsPerBeat_;
    const int64_t part = task % partsPerBeat_;
    const int64_t slot = grid_.slotStart(beat);
    const int64_t next = grid_.slotStart(beat + 1);
    return {beat, beat + 1, std::min(slot + part * mostFramesPerTask, next),
            std::min(slot + (part + 1) * mostFramesPerTask, next)};
  }

  // The most frames one task covers.
  int64_t mostFrames() const {
    if (beatsPerTask_ == 0) return mostFramesPerTask;
    return beatsPerTask_ * (static_cast<int64_t>(grid_.samplesPerBeat) + 2);
  }

 private:
  BeatGrid grid_;
  int64_t beatsPerTask_ = 0;  // 0 where tasks are parts of beats or of silence
  int64_t partsPerBeat_ = 0;  // 0 where tasks are runs of whole beats or parts of silence
  int64_t count_ = 0;
};

}  // namespace vorlo::audio::detail
