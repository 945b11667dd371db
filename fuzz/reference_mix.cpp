/*
 * Renders a song the direct way, adding one note at a time into a stereo mix of doubles, left and
 * right interleaved. Beside the samples it sums, for each frame, how loud the notes there could be
 * and how far a wave jump landing on the other side could move the result. RenderReference places
 * the notes and shapes them, and Sample gives the bare wave value at a time within the note.
 */
#include "fuzz/reference_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "lib/audio/generator.h"
#include "lib/audio/pitch.h"

namespace vorlo::fuzz {
namespace {

constexpr double kRate = audio::SampleRate;
constexpr double kTwoPi = 6.283185307179586;
// Phases this close to an edge may land on either side of it.
constexpr double kEdgeMargin = 1e-7;

// A wave value before envelope and pan; onEdge marks a phase so near a jump that rounding could
// flip its sign.
struct Note {
  double value = 0;
  bool onEdge = false;
};

Note Sample(const std::string& waveType, double freq, double t, double amplitude) {
  if (waveType == "sine") return {std::sin(t * (kTwoPi * freq)) * amplitude};
  if (waveType == "square") {
    const double s = std::sin(t * (kTwoPi * freq));
    return {s > 0 ? amplitude : -amplitude, std::abs(s) < kEdgeMargin};
  }
  const double x = t * freq;
  // The phase as a ramp from -1 up to 1: x = 0.25 gives 0.5, and x = 0.5 wraps to -1.
  const double s = 2 * (x - std::floor(x + 0.5));
  if (waveType == "saw") return {s * amplitude, 1 - std::abs(s) < kEdgeMargin};
  if (waveType == "triangle") return {(2 * std::abs(s) - 1) * amplitude};
  return {};
}

}  // namespace

ReferenceMix RenderReference(const schema::Song& song) {
  const double samplesPerBeat = (60 / static_cast<double>(song.BPM)) * kRate;
  const int64_t beats = song.CalculateTotalLength();
  const int64_t frames =
      beats == 0 ? 0 : static_cast<int64_t>(static_cast<double>(beats) * samplesPerBeat);
  ReferenceMix mix{std::vector<double>(2 * frames), std::vector<double>(frames),
                   std::vector<double>(frames)};
  // Below one sample per beat, each slot would truncate to no samples, so the mix stays silent.
  if (frames == 0 || samplesPerBeat < 1) return mix;

  for (const schema::Track& track : song.Tracks) {
    const int64_t entries = static_cast<int64_t>(track.Pattern.size());
    if (entries == 0) continue;
    const double pan = (track.Pan + 1) / 2;
    // The squares of the gains add up to 1, so power stays even across the pan: a centred track
    // gets about 0.707 on both sides. Pan must lie within -1 to 1, or a root is taken of a
    // negative number.
    const double leftGain = std::sqrt(1 - pan);
    const double rightGain = std::sqrt(pan);
    const double amplitude = track.Volume * 0.5;
    // Slot starts grow with the beat, so the walk ends at the first one past the mix.
    for (int64_t beat = 0; beat < beats; ++beat) {
      if (!track.Loop && beat >= entries) break;
      // Multiplying afresh for each beat keeps truncation from adding up. With 100.5 samples per
      // beat, beat 2 starts at 201 though each note lasts 100.
      const int64_t startSample = static_cast<int64_t>(static_cast<double>(beat) * samplesPerBeat);
      if (startSample >= frames) break;
      const std::string& note = track.Pattern[static_cast<size_t>(beat % entries)];
      if (note.empty() || note == ".") continue;
      const int64_t endSample =
          std::min(frames, startSample + static_cast<int64_t>(samplesPerBeat));

      const double freq = audio::noteToFreq(note);
      const double duration = static_cast<double>(endSample - startSample) / kRate;
      // The trip through seconds and back can round down to one sample less than the slot.
      const auto samples = static_cast<int64_t>(duration * kRate);
      const auto fadeSamples = static_cast<int64_t>(std::min(0.005 * kRate, 0.1 * static_cast<double>(samples)));
      // Infinite for a note under 10 samples, whose fade truncates to 0, but then neither fade
      // branch is taken.
      const double fadeSamplesInv = 1.0 / static_cast<double>(fadeSamples);
      for (int64_t i = 0; i < samples && startSample + i < frames; ++i) {
        const Note raw = Sample(track.Instrument, freq, static_cast<double>(i) * (1 / kRate), amplitude);
        double envelope = 1;
        if (i < fadeSamples) {
          envelope = static_cast<double>(i) * fadeSamplesInv;
        } else if (i >= samples - fadeSamples) {
          envelope = static_cast<double>(samples - i) * fadeSamplesInv;
        }
        const size_t frame = static_cast<size_t>(startSample + i);
        mix.samples[2 * frame] += raw.value * envelope * leftGain;
        mix.samples[2 * frame + 1] += raw.value * envelope * rightGain;
        // Pan gains are at most 1, so this bounds the note's share in either channel.
        const double reach = std::abs(amplitude) * envelope;
        mix.scale[frame] += reach;
        // A jump goes from one extreme to the other, hence twice the reach.
        if (raw.onEdge) mix.edge[frame] += 2 * reach;
      }
    }
  }
  return mix;
}

}  // namespace vorlo::fuzz
