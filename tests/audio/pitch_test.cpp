#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "lib/audio/pitch.h"

namespace vorlo::audio {
namespace {

struct PitchCase {
  std::string note;
  double freq;
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << '"' << c.note << '"'; }

class NoteToFreqTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(NoteToFreqTest, GivesTheTableFrequencyScaledByTheOctave) {
  EXPECT_EQ(noteToFreq(GetParam().note), GetParam().freq) << '"' << GetParam().note << '"';
}

// Expected values are the octave-0 decimals scaled by a power of two, so
// they compare exactly.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteToFreqTest,
    ::testing::Values(
        PitchCase{"A4", 440}, PitchCase{"C4", 16.35 * 16}, PitchCase{"C#4", 17.32 * 16},
        PitchCase{"F#3", 23.12 * 8}, PitchCase{"A0", 27.5}, PitchCase{"B9", 30.87 * 512},
        PitchCase{"D#1", 19.45 * 2}, PitchCase{"E5", 20.6 * 32}, PitchCase{"F2", 21.83 * 4},
        PitchCase{"G2", 98}, PitchCase{"G#x", 25.96 * 16}, PitchCase{"A#7", 29.14 * 128},
        // Only the last byte is the octave; bytes between are ignored.
        PitchCase{"C10", 16.35}, PitchCase{"A45", 880}, PitchCase{"A-1", 55},
        // A two-byte text never has a two-byte name.
        PitchCase{"C#", 16.35 * 16}, PitchCase{"A#", 440}, PitchCase{"Db", 18.35 * 16},
        // Too short, unknown or wrongly cased names fall back to 440 Hz.
        PitchCase{"", 440}, PitchCase{"C", 440}, PitchCase{"c4", 440}, PitchCase{"H2", 440},
        PitchCase{"E#4", 440}, PitchCase{"B#2", 440}, PitchCase{" ", 440}, PitchCase{"..", 440},
        PitchCase{"A\u266F4", 440},
        // Flats sound as the sharp of the same octave; Cb and Fb have none.
        PitchCase{"Db4", 17.32 * 16}, PitchCase{"Eb5", 19.45 * 32}, PitchCase{"Gb0", 23.12},
        PitchCase{"Ab2", 25.96 * 4}, PitchCase{"Bb3", 29.14 * 8}, PitchCase{"Cb4", 440},
        PitchCase{"Fb4", 440}),
    [](const ::testing::TestParamInfo<PitchCase>& info) {
      std::string name = "n" + std::to_string(info.index) + "_";
      for (unsigned char c : info.param.note) {
        name += std::isalnum(c) ? static_cast<char>(c) : c == '#' ? 's' : '_';
      }
      return name;
    });

TEST(NoteToFreqTest, MatchesTheRoundedTableValues) {
  EXPECT_NEAR(noteToFreq("C4"), 261.6, 1e-12);
  EXPECT_NEAR(noteToFreq("C#4"), 277.12, 1e-12);
  EXPECT_NEAR(noteToFreq("B9"), 15805.44, 1e-9);
  EXPECT_NEAR(noteToFreq("Bb3"), 233.12, 1e-12);
}

// Readable notes are the ones noteToFreq reads as written: a table name and
// one octave digit, nothing a fallback or a default fills in.
TEST(IsReadableNoteTest, AcceptsATableNameAndOneOctaveDigit) {
  for (const char* note : {"A4", "C0", "B9", "C#4", "F#3", "Db4", "Eb2", "Gb5", "Ab1", "Bb3"}) {
    EXPECT_TRUE(isReadableNote(note)) << note;
  }
  for (const char* note : {"", ".", "C", "C#", "Db", "c4", "H2", "Cb4", "Fb4", "E#4", "B#2", "A45",
                           "C10", "A-1", "G#x", "A#", "C4 ", " C4"}) {
    EXPECT_FALSE(isReadableNote(note)) << note;
  }
}

}  // namespace
}  // namespace vorlo::audio
