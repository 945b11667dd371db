/*
 * Renders small hand-built songs through one shared generator and compares the mix, and often the
 * log, with values worked out here. The expected tones come from detail::generateOscillator with
 * the amplitude and length the mix should use, so samples are compared for exact equality, without
 * a tolerance. A song is built by the helpers, rendered while its log is captured, and the
 * interleaved mix is then split into channels and beats. The tests that limit address space do so
 * in a child process, which reports back through stderr.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/mix_memory.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/pitch.h"
#include "tests/support/capture.h"
#include "tests/support/log_lines.h"

namespace vorlo::audio {
namespace {

const Generator generator = NewGenerator();

// The defaults give a gain of exactly 1 on the left and 0 on the right: a tone's amplitude is half
// the volume, so volume 2 makes amplitude 1, and pan -1 leaves it unscaled.
schema::Track track(std::string instrument, std::vector<std::string> pattern, bool loop = true,
                    double volume = 2, double pan = -1) {
  return schema::Track{"t", std::move(instrument), volume, pan, std::move(pattern), loop};
}

schema::Song song(int64_t bpm, int64_t bars, std::vector<schema::Track> tracks) {
  return schema::Song{"s", bpm, bars, 1, std::move(tracks)};
}

struct Rendered {
  MixBuffer mix;
  std::vector<std::string> log;  // without the date and time
};

// For songs that should succeed. A failure is recorded without stopping the test and yields an
// empty mix, so callers assert the size before they index. The capture must be in place before
// Generate runs, and its text is read while it is still alive.
Rendered render(const schema::Song& s) {
  const testing::LogCapture log;
  auto result = generator.Generate(s);
  EXPECT_TRUE(result.ok()) << result.error().text;
  return {result.ok() ? std::move(result.value()) : MixBuffer{}, testing::LogLines(log.Text())};
}

std::vector<double> channel(const MixBuffer& mix, int side) {
  std::vector<double> out;
  // The mix interleaves left and right, so side 0 takes samples 0, 2, 4 and side 1 takes 1, 3, 5.
  for (size_t i = side; i < mix.size(); i += 2) out.push_back(mix[i]);
  return out;
}

// Frames [begin, end) of one channel.
std::vector<double> frames(const std::vector<double>& samples, int64_t begin, int64_t end) {
  return {samples.begin() + begin, samples.begin() + end};
}

struct GridCase {
  int64_t bpm;
  int64_t bars;
  std::string samplesPerBeat;  // as logged
  int64_t frames;
  int64_t slot;     // frames per note
  // Can be one less than slot: the slot passes through seconds as a double and may come back just
  // below the whole number.
  int64_t toneLen;  // samples of each tone
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.bpm << " BPM"; }

class BeatGridTest : public ::testing::TestWithParam<GridCase> {};

// A left-only triangle at amplitude 1 lands in the mix unscaled, so every
// note must equal its tone exactly, and everything else must stay 0.
TEST_P(BeatGridTest, PlacesEveryNoteAtItsSlot) {
  const GridCase& c = GetParam();
  const Rendered r = render(song(c.bpm, c.bars, {track("triangle", {"A4"})}));
  EXPECT_EQ(r.log, (std::vector<std::string>{
                       "Generating song at " + std::to_string(c.bpm) + ".0 BPM, sample rate: 44100, "
                       "samples per beat: " + c.samplesPerBeat,
                       "Total song length: " + std::to_string(c.bars * 4) + ".0 beats"}));
  // Fatal on a mismatch, because the comparisons below rely on this length.
  ASSERT_EQ(r.mix.size(), static_cast<size_t>(2 * c.frames));

  const double samplesPerBeat = (60.0 / c.bpm) * 44100;
  const std::vector<double> tone =
      detail::generateOscillator(SampleRate, "triangle", 440, static_cast<double>(c.slot) / 44100, 1);
  ASSERT_EQ(static_cast<int64_t>(tone.size()), c.toneLen);

  std::vector<double> expected(c.frames, 0.0);
  for (int64_t beat = 0; beat < c.bars * 4; ++beat) {
    // Each start is truncated from the exact product, not summed from whole slots, so rounding
    // does not build up. At 128 BPM beat 2 starts at 2 * 20671.875 = 41343.75, frame 41343, where
    // two slots would give 41342.
    const auto start = static_cast<int64_t>(beat * samplesPerBeat);
    std::copy(tone.begin(), tone.end(), expected.begin() + start);
  }
  EXPECT_EQ(channel(r.mix, 0), expected);
  EXPECT_EQ(channel(r.mix, 1), std::vector<double>(c.frames, 0.0));
}

// At 128 BPM a beat is 20671.875 frames, so four make 82687.5 and the song has 82687. At 81 BPM
// sixty beats of 32666.67 land just under 1960000 in doubles, which truncates to 1959999, and the
// tone is one sample shorter than its slot.
INSTANTIATE_TEST_SUITE_P(Tempos, BeatGridTest,
                         ::testing::Values(GridCase{120, 1, "22050.0", 88200, 22050, 22050},
                                           GridCase{128, 1, "20671.9", 82687, 20671, 20671},
                                           GridCase{81, 15, "32666.7", 1959999, 32666, 32665}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           return "bpm" + std::to_string(info.param.bpm);
                         });

TEST(BeatGridTest, LeavesTheFramesBetweenFractionalSlotsSilent) {
  // A square wave holds its level where a sine passes through zero, so a zero at a note's last
  // frame means that the note ended early.
  const Rendered r = render(song(128, 1, {track("square", {"A4"})}));
  const std::vector<double> left = channel(r.mix, 0);
  ASSERT_EQ(left.size(), 82687u);
  // A note fills 20671 frames, so start + 20670 is its last one. Beat 1 ends before 20671 + 20671
  // = 41342 and beat 2 starts at 41343, which leaves one silent frame; beats 0 and 1 touch.
  for (int64_t start : {0, 20671, 41343, 62015}) EXPECT_NE(left[start + 20670], 0) << start;
  for (int64_t gap : {41342, 62014, 82686}) EXPECT_EQ(left[gap], 0) << gap;
}

struct PatternCase {
  std::string name;
  std::vector<std::string> pattern;
  bool loop;
  // Needs at least four entries, since the test indexes it by beat.
  std::vector<std::string> played;  // per beat of one bar; "" is silence
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, PlaysTheEntriesOfEachBeat) {
  const PatternCase& c = GetParam();
  const Rendered r = render(song(120, 1, {track("sine", c.pattern, c.loop)}));
  const std::vector<double> left = channel(r.mix, 0);
  ASSERT_EQ(left.size(), 88200u);
  for (int beat = 0; beat < 4; ++beat) {
    // At 120 BPM a beat lasts 0.5 seconds, or 22050 frames, with no fraction, so the beats lie
    // back to back.
    const std::vector<double> expected =
        c.played[beat].empty()
            ? std::vector<double>(22050, 0.0)
            : detail::generateOscillator(SampleRate, "sine", noteToFreq(c.played[beat]), 0.5, 1);
    EXPECT_EQ(frames(left, beat * 22050, (beat + 1) * 22050), expected) << "beat " << beat;
  }
}

// A looped pattern wraps by its length: with three entries beat 3 plays entry 3 % 3 = 0, C4. Only
// "." and the empty string are rests; " " and ".." sound at the pitch of A4. The empty pattern has
// loop set, where wrapping by a length of 0 would divide by zero.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternTest,
    ::testing::Values(
        PatternCase{"PlayedOnce", {"C4", "E4"}, false, {"C4", "E4", "", ""}},
        PatternCase{"Looped", {"C4", "E4"}, true, {"C4", "E4", "C4", "E4"}},
        PatternCase{"LoopedOddLength", {"C4", "E4", "G4"}, true, {"C4", "E4", "G4", "C4"}},
        PatternCase{"LongerThanTheSong", {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"}, false,
                    {"C4", "D4", "E4", "F4"}},
        PatternCase{"Rests", {".", "", " ", ".."}, false, {"", "", "A4", "A4"}},
        PatternCase{"Empty", {}, true, {"", "", "", ""}}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST(PanTest, SplitsEachNoteByConstantPower) {
  struct Case {
    double pan;
    double leftGain;
    double rightGain;
  };
  // With x = (pan + 1) / 2 the gains are sqrt(1 - x) and sqrt(x), so their squares add up to 1.
  // Pan 0.5 gives x = 0.75, hence 0.5 and 0.866.
  for (const Case& c : {Case{0, 0.7071067811865476, 0.7071067811865476}, Case{-1, 1, 0},
                        Case{1, 0, 1}, Case{0.5, 0.5, 0.8660254037844386}}) {
    const Rendered r = render(song(120, 1, {track("sine", {"A4"}, true, 1, c.pan)}));
    const std::vector<double> tone = detail::generateOscillator(SampleRate, "sine", 440, 0.5, 0.5);
    const std::vector<double> left = channel(r.mix, 0);
    const std::vector<double> right = channel(r.mix, 1);
    for (size_t i = 0; i < left.size(); ++i) {
      // The looped single note restarts on each beat, so one tone of 22050 samples serves for all
      // four.
      ASSERT_EQ(left[i], tone[i % 22050] * c.leftGain) << "pan " << c.pan << " frame " << i;
      ASSERT_EQ(right[i], tone[i % 22050] * c.rightGain) << "pan " << c.pan << " frame " << i;
      ASSERT_LE(std::abs(left[i]), 0.5 * c.leftGain);
    }
  }
}

// Volumes 0.6 and 1.0 become amplitudes 0.3 and 0.5. Exact equality on both sides also shows that
// neither track leaks into the other's channel.
TEST(PanTest, OppositeTracksFillOneChannelEach) {
  const Rendered r = render(song(120, 1, {track("saw", {"C4"}, true, 0.6, -1),
                                          track("square", {"C4"}, true, 1.0, 1)}));
  const std::vector<double> saw = detail::generateOscillator(SampleRate, "saw", noteToFreq("C4"), 0.5, 0.3);
  const std::vector<double> square = detail::generateOscillator(SampleRate, "square", noteToFreq("C4"), 0.5, 0.5);
  const std::vector<double> left = channel(r.mix, 0);
  const std::vector<double> right = channel(r.mix, 1);
  for (int beat = 0; beat < 4; ++beat) {
    EXPECT_EQ(frames(left, beat * 22050, (beat + 1) * 22050), saw);
    EXPECT_EQ(frames(right, beat * 22050, (beat + 1) * 22050), square);
  }
}

TEST(GenerateTest, SumsOverlappingTracksAndKeepsTheCallersSong) {
  const schema::Song s = song(100, 2, {track("sine", {"C4", "E4", "."}, true, 0.8, -0.3),
                                       track("triangle", {"G3"}, false, -0.5, 0.4),
                                       track("organ", {"A4"}, true, 1, 0)});
  const schema::Song copy = s;
  const Rendered r = render(s);
  EXPECT_EQ(s.Tracks[0].Pattern, copy.Tracks[0].Pattern);

  // The left gains for pan -0.3 and 0.4: (1 - 0.3) / 2 = 0.35 and (1 + 0.4) / 2 = 0.7.
  const double leftA = std::sqrt(1 - 0.35), leftB = std::sqrt(1 - 0.7);
  const std::vector<double> c4 = detail::generateOscillator(SampleRate, "sine", noteToFreq("C4"), 26460.0 / 44100, 0.4);
  // The negative volume is kept, so -0.5 gives amplitude -0.25, an inverted wave.
  const std::vector<double> g3 = detail::generateOscillator(SampleRate, "triangle", noteToFreq("G3"), 26460.0 / 44100, -0.25);
  const std::vector<double> left = channel(r.mix, 0);
  ASSERT_EQ(left.size(), 211680u);
  // Tracks are added in song order starting from 0; another order could round differently and
  // break the exact match. The organ track has no term here because it adds nothing to the mix.
  for (size_t i = 0; i < 26460; ++i) ASSERT_EQ(left[i], 0 + c4[i] * leftA + g3[i] * leftB) << i;
  // Beat 2 is a rest for the sine, and the unlooped triangle has already ended. The organ's A4
  // loops into this beat, so the zeros show that it stays silent.
  for (size_t i = 2 * 26460; i < 3 * 26460; ++i) ASSERT_EQ(left[i], 0) << i;
}

TEST(GenerateTest, ZeroFramesGiveAnEmptyMixAndAWarning) {
  struct Case {
    int64_t bpm;
    std::string samplesPerBeat;
  };
  // With zero bars a tempo below 1 is accepted, though it fails once there is a bar to play. The
  // logged beat length is then 60 / 0 = +Inf, or 60 / -3 * 44100 = -882000.
  for (const Case& c : {Case{120, "22050.0"}, Case{0, "+Inf"}, Case{-3, "-882000.0"}}) {
    const Rendered r = render(song(c.bpm, 0, {track("sine", {"A4"})}));
    EXPECT_TRUE(r.mix.empty());
    EXPECT_EQ(r.log, (std::vector<std::string>{
                         "Generating song at " + std::to_string(c.bpm) + ".0 BPM, sample rate: "
                         "44100, samples per beat: " + c.samplesPerBeat,
                         "Total song length: 0.0 beats",
                         "Warning: Zero samples calculated for song"}));
  }
}

TEST(GenerateTest, SongWithoutTracksIsFullLengthSilence) {
  const Rendered r = render(song(120, 1, {}));
  EXPECT_EQ(std::vector<double>(r.mix.begin(), r.mix.end()), std::vector<double>(176400, 0.0));
}

// Beats far shorter than a frame: a few thousand silent frames, at once.
TEST(GenerateTest, BeatsFarShorterThanAFrameRenderSilence) {
  // A beat is 60 / 1e15 * 44100 = 2.646e-9 frames, and 4e12 of them come to just under 10584,
  // truncated to 10583. A slot truncates to 0 frames, so no note sounds; stepping through all the
  // beats one by one would take far too long.
  const Rendered r = render(song(1000000000000000, 1000000000000, {track("sine", {"A4"})}));
  EXPECT_EQ(std::vector<double>(r.mix.begin(), r.mix.end()), std::vector<double>(2 * 10583, 0.0));
}

struct ErrorCase {
  std::string name;
  schema::Song song;
  std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class InvalidSongTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(InvalidSongTest, FailsAfterTheGridEntriesWithTheFirstFault) {
  const testing::LogCapture captured;
  auto result = generator.Generate(GetParam().song);
  const std::vector<std::string> log = testing::LogLines(captured.Text());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, GetParam().error);
  // Both grid entries are logged before the song is rejected, and nothing is logged after them.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].rfind("Total song length: ", 0), 0u) << log[1];
}

const schema::Track goodTrack = track("sine", {"A4"});
schema::Track withPan(double pan) { return track("sine", {"A4"}, true, 1, pan); }
schema::Track withVolume(double volume) { return track("sine", {"A4"}, true, volume, 0); }

// The cases fix the order of the checks: length, tempo, song size, the pan of every track, then
// volume. So a bad pan on track 3 is reported ahead of a bad volume on track 1. At 120 BPM a bar
// is 88200 frames: 12173 bars fit and 12174 make 1073746800, over the limit. 406 bars at 1 BPM
// make 4297104000 frames, which would wrap to 2136704 in 32 bits, and 2^61 bars of 4 beats
// overflow int64_t.
INSTANTIATE_TEST_SUITE_P(
    Faults, InvalidSongTest,
    ::testing::Values(
        ErrorCase{"NegativeLength", song(120, -1, {}), "invalid length: -1 bars (must not be negative)"},
        ErrorCase{"LengthBeforeTempo", song(0, -2, {withPan(9)}),
                  "invalid length: -2 bars (must not be negative)"},
        ErrorCase{"ZeroTempo", song(0, 1, {}), "invalid tempo: 0 BPM (must be at least 1)"},
        ErrorCase{"NegativeTempo", song(-60, 3, {}), "invalid tempo: -60 BPM (must be at least 1)"},
        ErrorCase{"JustTooLong", song(120, 12174, {}),
                  "song too long: 12174 bars at 120 BPM (a WAV file holds at most 1073741814 frames)"},
        ErrorCase{"SlowTempo", song(1, 406, {}),
                  "song too long: 406 bars at 1 BPM (a WAV file holds at most 1073741814 frames)"},
        ErrorCase{"BeatsOverflow", song(1000000000000000, 2305843009213693952, {}),
                  "song too long: 2305843009213693952 bars at 1000000000000000 BPM "
                  "(a WAV file holds at most 1073741814 frames)"},
        ErrorCase{"TooLongBeforePan", song(120, 20000, {withPan(NAN)}),
                  "song too long: 20000 bars at 120 BPM (a WAV file holds at most 1073741814 frames)"},
        ErrorCase{"PanNaN", song(120, 1, {goodTrack, withPan(NAN)}),
                  "invalid pan on track 2: NaN (must lie within -1..1)"},
        ErrorCase{"PanAbove", song(120, 1, {withPan(1.5)}),
                  "invalid pan on track 1: 1.5 (must lie within -1..1)"},
        ErrorCase{"PanBelow", song(120, 1, {withPan(-2)}),
                  "invalid pan on track 1: -2 (must lie within -1..1)"},
        ErrorCase{"PanInfinite", song(0, 0, {withPan(-INFINITY)}),
                  "invalid pan on track 1: -Inf (must lie within -1..1)"},
        ErrorCase{"PanBeforeVolume", song(120, 1, {withVolume(NAN), goodTrack, withPan(1.0000001)}),
                  "invalid pan on track 3: 1.0000001 (must lie within -1..1)"},
        ErrorCase{"VolumeNaN", song(120, 1, {withVolume(NAN)}),
                  "invalid volume on track 1: NaN (must be a finite number)"},
        ErrorCase{"VolumeInfinite", song(120, 1, {goodTrack, goodTrack, withVolume(INFINITY)}),
                  "invalid volume on track 3: +Inf (must be a finite number)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
TEST(GenerateTest, ReportsAMixTooLargeForMemory) {
  GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
}
#else
// Renders 12000 bars at 120 BPM (17 GB of mix) with at most 1 GiB of
// address space, and prints what Generate returned.
[[noreturn]] void renderUnderAddressLimit() {
  // Sets the soft and the hard limit alike. It binds the whole process, so this function must run
  // only inside EXPECT_EXIT's child.
  const rlimit limit{1 << 30, 1 << 30};
  setrlimit(RLIMIT_AS, &limit);
  // 12000 bars are 1058400000 frames, still below the WAV limit, so the failure comes from memory
  // and not from the length check.
  auto result = generator.Generate(song(120, 12000, {goodTrack}));
  std::cerr << (result.ok() ? "rendered" : result.error().text);
  std::exit(0);
}

TEST(GenerateTest, ReportsAMixTooLargeForMemory) {
  EXPECT_EXIT(renderUnderAddressLimit(), ::testing::ExitedWithCode(0),
              "not enough memory for 1058400000 frames");
}

// With at most 1 GiB of address space a whole mix may take at most half of
// what is left, and Render takes two passes for a mix of 1.1 GB; prints the
// share and the path taken.
[[noreturn]] void chooseUnderAddressLimit() {
  const rlimit limit{1 << 30, 1 << 30};
  setrlimit(RLIMIT_AS, &limit);
  const std::optional<uint64_t> memory = MemoryForWholeMix(MemoryFacts{});
  auto result = generator.Render(song(120, 1000, {goodTrack}));
  // An empty optional also prints "over half", so the expected text needs a known share.
  std::cerr << (memory && *memory <= (1 << 29) ? "within half" : "over half") << ", "
            << (!result.ok() ? result.error().text : result.value().wholeMix() ? "whole" : "two passes");
  std::exit(0);
}

TEST(RenderTest, TakesTwoPassesForAMixOverItsShareOfMemory) {
  EXPECT_EXIT(chooseUnderAddressLimit(), ::testing::ExitedWithCode(0), "within half, two passes");
}
#endif

TEST(RenderTest, MeasuredPathCanBeChosenForTests) {
  SetMeasuredMixPathForTests(MixPath::twoPass);
  EXPECT_EQ(ChosenMixPath(MixPath::measured, 1), MixPath::twoPass);
  EXPECT_EQ(ChosenMixPath(MixPath::whole, 1), MixPath::whole);
  // The setting outlives the test, so it must go back to measured or later renders in this process
  // would keep the forced path. It replaces only a measured request; an explicit path is returned
  // unchanged.
  SetMeasuredMixPathForTests(MixPath::measured);
  EXPECT_EQ(ChosenMixPath(MixPath::measured, 1), MixPath::whole);
  EXPECT_EQ(ChosenMixPath(MixPath::twoPass, 1), MixPath::twoPass);
}

}  // namespace
}  // namespace vorlo::audio
