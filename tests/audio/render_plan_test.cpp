#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/render_plan.h"
#include "lib/audio/track_voice.h"
#include "tests/support/capture.h"
#include "tests/support/mix_peak.h"

namespace vorlo::audio::detail {
namespace {

// Six overlapping tracks on every waveform, panned apart, with rests, a
// negative volume, a pattern played once and an odd tempo whose slots leave
// frames between notes: enough for the order of additions to show in the
// last bits of the sums.
schema::Song overlappingSong(int64_t bars, int64_t bpm = 97) {
  return schema::Song{
      "Overlap", bpm, bars, 1,
      {schema::Track{"a", "sine", 0.9, -0.7, {"C4", "E4", "G4", "."}, true},
       schema::Track{"b", "square", 0.35, 0.3, {"G2", "D3"}, true},
       schema::Track{"c", "saw", -0.6, 1, {"E5", ".", "B4", "F#5", "A4"}, true},
       schema::Track{"d", "triangle", 0.77, -0.1, {"A3", "C#4", "", "Bb3", "F3", "D4", "Eb4"}, true},
       schema::Track{"e", "sine", 1.3, 0.55, {"D6", "A5", "F5"}, false},
       schema::Track{"f", "square", 0.21, -1, {"C3", "C3", "G3", "A#2"}, true}}};
}

// The mix with every note added one after another: track by track, beat by beat.
std::vector<double> addedInTrackOrder(const schema::Song& song, const BeatGrid& grid) {
  MixBuffer buffer(static_cast<size_t>(2 * grid.frames));
  PreparedNote note;
  for (const schema::Track& track : song.Tracks) {
    const TrackVoice voice(grid, track);
    for (int64_t beat = 0; beat < grid.beats; ++beat) {
      voice.prepare(beat, 0, grid.frames, note);
      voice.add(note, buffer.changeSamples().data(), 0);
    }
  }
  return {buffer.begin(), buffer.end()};
}

BeatGrid gridOf(const schema::Song& song) {
  const double samplesPerBeat = (60.0 / static_cast<double>(song.BPM)) * SampleRate;
  const int64_t beats = song.Length * 4;
  return BeatGrid{SampleRate, samplesPerBeat, beats,
                  static_cast<int64_t>(static_cast<double>(beats) * samplesPerBeat)};
}

bool sameBits(const std::vector<double>& a, const double* b) {
  return std::memcmp(a.data(), b, a.size() * sizeof(double)) == 0;
}

// Beats so long that tasks take parts of them, beats of whole notes, and
// beats so short that tasks take runs of them.
class RenderTest : public ::testing::TestWithParam<int64_t> {};

// The peak each thread finds in its finished beats must be the peak of the
// whole mix.
TEST_P(RenderTest, SumsEveryFrameInTrackOrderOnAnyNumberOfThreads) {
  const int64_t bpm = GetParam();
  const schema::Song song = overlappingSong(6 * bpm / 97, bpm);
  const BeatGrid grid = gridOf(song);
  const std::vector<double> expected = addedInTrackOrder(song, grid);
  const double expectedPeak = testing::ScannedPeak(expected);
  std::vector<TrackVoice> voices;
  for (const schema::Track& track : song.Tracks) voices.emplace_back(grid, track);

  for (unsigned threads : {1u, 2u, 3u, 5u, 8u, 16u, 31u}) {
    for (int run = 0; run < 4; ++run) {
      MixBuffer buffer(expected.size());
      const double peak = renderWholeMix(voices, grid, buffer, threads);
      ASSERT_TRUE(sameBits(expected, buffer.begin())) << threads << " threads, run " << run;
      ASSERT_EQ(peak, expectedPeak) << threads << " threads, run " << run;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tempos, RenderTest, ::testing::Values(20, 97, 1500, 120000),
                         [](const ::testing::TestParamInfo<int64_t>& info) {
                           return "bpm" + std::to_string(info.param);
                         });

// Every note lies within its own slot, so that tasks share no frame and a
// task's stretch holds all of its notes: slotStart(b) + ⌊s⌋ ≤ slotStart(b + 1)
// for every whole-number tempo from 1 BPM to a slot of one frame, over the
// first beats and the last ones a WAV file can hold.
TEST(SlotTest, NoNoteReachesPastItsSlotAtAnyTempo) {
  constexpr int64_t maxFrames = 1073741814;
  constexpr int64_t beatsChecked = 2000;
  for (int64_t bpm = 1; bpm <= 2646000; bpm += bpm < 20000 ? 1 : 97) {
    const double samplesPerBeat = (60.0 / static_cast<double>(bpm)) * SampleRate;
    const BeatGrid grid{SampleRate, samplesPerBeat, 0, 0};
    const auto length = static_cast<int64_t>(samplesPerBeat);
    const auto lastBeat = static_cast<int64_t>(static_cast<double>(maxFrames) / samplesPerBeat);
    for (int64_t from : {int64_t{0}, std::max<int64_t>(0, lastBeat - beatsChecked)}) {
      for (int64_t beat = from; beat < from + beatsChecked && beat < lastBeat; ++beat) {
        ASSERT_LE(grid.slotStart(beat) + length, grid.slotStart(beat + 1)) << bpm << " BPM, beat " << beat;
      }
    }
  }
}

// The tasks cover the frames in order without a gap: runs of whole beats,
// or parts of one beat's slot, never more than mostFrames() frames.
TEST(RenderTasksTest, CoverEveryFrameInOrder) {
  for (const int64_t bpm : {1, 7, 20, 40, 41, 120, 333, 6000, 120000, 5000000}) {
    const schema::Song song{"S", bpm, 3, 1, {}};
    const BeatGrid grid = gridOf(song);
    const RenderTasks tasks(grid);
    int64_t at = 0;
    for (int64_t k = 0; k < tasks.count(); ++k) {
      const RenderTask task = tasks[k];
      ASSERT_EQ(task.from, at) << bpm << " BPM, task " << k;
      ASSERT_LE(task.to - task.from, tasks.mostFrames()) << bpm << " BPM, task " << k;
      if (task.endBeat > task.firstBeat) {
        EXPECT_LE(grid.slotStart(task.firstBeat), task.from) << bpm << " BPM, task " << k;
        EXPECT_LE(task.to, grid.slotStart(task.endBeat)) << bpm << " BPM, task " << k;
      }
      at = task.to;
    }
    EXPECT_EQ(at, grid.frames) << bpm << " BPM";
  }
}

TEST(GenerateTest, RepeatedRendersGiveIdenticalBytes) {
  // Long enough to run on several threads.
  const schema::Song song = overlappingSong(30);
  const std::vector<double> expected = addedInTrackOrder(song, gridOf(song));
  const Generator generator = NewGenerator();
  for (int run = 0; run < 5; ++run) {
    const testing::LogCapture quiet;
    auto mix = generator.Generate(song);
    ASSERT_TRUE(mix.ok());
    ASSERT_EQ(mix.value().size(), expected.size());
    EXPECT_EQ(mix.value().knownPeak(), testing::ScannedPeak(expected)) << "run " << run;
    ASSERT_TRUE(sameBits(expected, mix.value().begin())) << "run " << run;
  }
}

}  // namespace
}  // namespace vorlo::audio::detail
