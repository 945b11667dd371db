#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "schema/song_schema.h"

namespace vorlo::audio {

// A reason the renderer cannot render a song, with the value it is about.
struct Refusal {
  enum class Subject : uint8_t { Length, Tempo, Pan, Volume };
  Subject subject;
  size_t track = 0;  // the track (from 0) of a pan or volume
  std::string text;
};

// Frames per beat at `bpm`: first 60 ÷ BPM, then times the rate, in that
// order, since the frame count truncates and the other order can differ in
// the last bit.
double SamplesPerBeat(int64_t bpm, double sampleRate);

// Hands each reason `song` cannot be rendered to `take`, in the order the
// renderer checks them, for as long as `take` returns true: at most one of
// the length, the tempo and the song's size; then every track's pan; then
// every track's volume.
void FindRefusals(const schema::Song& song, double samplesPerBeat,
                  const std::function<bool(const Refusal&)>& take);

// The mix's length in frames for `beats` beats of a song without refusals:
// zero beats are zero frames at any tempo, even an unbounded beat length.
int64_t FrameCount(int64_t beats, double samplesPerBeat);

}  // namespace vorlo::audio
