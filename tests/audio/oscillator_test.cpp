#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/pitch.h"

namespace vorlo::audio::detail {
namespace {


// The triangle's raw value at sample i, by its defining formula.
double rawTriangle(int i, double freq, double amplitude) {
  const double x = i * (1.0 / 44100) * freq;
  const double s = 2 * (x - std::floor(x + 0.5));
  return (2 * std::abs(s) - 1) * amplitude;
}

struct LengthCase {
  double duration;
  size_t samples;
  int fadeSamples;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.duration << " s"; }

class NoteLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(NoteLengthTest, TruncatesTheLengthAndFadesBothEnds) {
  const auto [duration, samples, fade] = GetParam();
  const double freq = 441.5;
  const std::vector<double> out = detail::generateOscillator(SampleRate, "triangle", freq, duration, 0.7);
  ASSERT_EQ(out.size(), samples);
  if (samples == 0) return;

  const double inv = 1.0 / fade;
  const int last = static_cast<int>(samples) - 1;
  for (int i = 0; i <= last; ++i) {
    double factor = 1;
    if (i < fade) {
      factor = i * inv;
    } else if (i >= last + 1 - fade) {
      factor = (last + 1 - i) * inv;
    }
    ASSERT_EQ(out[i], rawTriangle(i, freq, 0.7) * factor) << "sample " << i;
  }
  if (fade > 0) {
    EXPECT_EQ(out[0], 0);
    EXPECT_NE(out[last], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Durations, NoteLengthTest,
    ::testing::Values(LengthCase{0.5, 22050, 220}, LengthCase{1, 44100, 220},
                      LengthCase{2205.0 / 44100, 2205, 220}, LengthCase{1000.0 / 44100, 1000, 100},
                      LengthCase{32666.0 / 44100, 32665, 220}, LengthCase{19.0 / 44100, 19, 1},
                      LengthCase{10.0 / 44100, 10, 1}, LengthCase{9.0 / 44100, 9, 0},
                      LengthCase{1.0 / 44100, 1, 0}, LengthCase{0.99 / 44100, 0, 0},
                      LengthCase{0, 0, 0}, LengthCase{-1, 0, 0}, LengthCase{NAN, 0, 0}),
    [](const ::testing::TestParamInfo<LengthCase>& info) {
      return "samples" + std::to_string(info.param.samples) + "_" + std::to_string(info.index);
    });

TEST(OscillatorTest, FadePositionsOfAHalfSecondNote) {
  const std::vector<double> out = detail::generateOscillator(SampleRate, "triangle", 440, 0.5, 1);
  ASSERT_EQ(out.size(), 22050u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[219], rawTriangle(219, 440, 1) * (219 * (1.0 / 220)));
  EXPECT_EQ(out[220], rawTriangle(220, 440, 1));
  EXPECT_EQ(out[21829], rawTriangle(21829, 440, 1));
  EXPECT_EQ(out[21830], rawTriangle(21830, 440, 1));
  EXPECT_EQ(out[22049], rawTriangle(22049, 440, 1) * (1.0 / 220));
}

// At 6615 Hz a period is 6.666... samples, so nine unfaded samples step
// through the phases 0, 0.15, 0.3, ... 1.2 without landing on a jump.
struct ShapeCase {
  std::string waveType;
  std::vector<double> unitShape;  // at amplitude 1
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.waveType; }

class WaveShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WaveShapeTest, FollowsItsFormulaAndScalesWithAmplitude) {
  const auto& [waveType, unitShape] = GetParam();
  for (double amplitude : {0.5, -0.25, 0.0}) {
    const std::vector<double> out = detail::generateOscillator(SampleRate, waveType, 6615, 9.0 / 44100, amplitude);
    ASSERT_EQ(out.size(), unitShape.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i], unitShape[i] * amplitude, 1e-12) << waveType << " sample " << i;
    }
  }
}

std::vector<double> unitSine() {
  std::vector<double> shape;
  for (int i = 0; i < 9; ++i) shape.push_back(std::sin(6.283185307179586 * 0.15 * i));
  return shape;
}

INSTANTIATE_TEST_SUITE_P(
    Waveforms, WaveShapeTest,
    ::testing::Values(ShapeCase{"sine", unitSine()},
                      ShapeCase{"square", {-1, 1, 1, 1, -1, -1, -1, 1, 1}},
                      ShapeCase{"saw", {0, 0.3, 0.6, 0.9, -0.8, -0.5, -0.2, 0.1, 0.4}},
                      ShapeCase{"triangle", {-1, -0.4, 0.2, 0.8, 0.6, 0, -0.6, -0.8, -0.2}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.waveType; });

TEST(OscillatorTest, SineStaysCloseToTheLibrarySineOverALongHighNote) {
  const double freq = 15805.44;
  const std::vector<double> out = detail::generateOscillator(SampleRate, "sine", freq, 3, 1);
  ASSERT_EQ(out.size(), 132300u);
  for (size_t i = 220; i < out.size() - 220; ++i) {
    ASSERT_NEAR(out[i], std::sin(i * (1.0 / 44100) * (6.283185307179586 * freq)), 1e-15)
        << "sample " << i;
  }
}

// The square is the sign of the very sine the sine waveform plays, down to
// samples next to a zero crossing.
TEST(OscillatorTest, SquareFollowsTheSignOfTheSine) {
  for (const char* name : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}) {
    for (char octave = '0'; octave <= '9'; ++octave) {
      const double freq = noteToFreq(std::string(name) + "x" + octave);
      const std::vector<double> sine = detail::generateOscillator(SampleRate, "sine", freq, 1, 1);
      const std::vector<double> square = detail::generateOscillator(SampleRate, "square", freq, 1, 1);
      for (size_t i = 220; i < sine.size() - 220; ++i) {
        ASSERT_EQ(square[i], sine[i] > 0 ? 1 : -1) << freq << " Hz, sample " << i;
      }
    }
  }
}

// The sample loops are built for several instruction sets, one chosen when
// the program starts. Every build must give the same bits: these digests of
// notes over the whole range of pitches were taken from the baseline build
// (the sanitizer suites run it), so the fastest build of whatever machine
// runs this is held to them.
TEST(OscillatorTest, EveryInstructionSetGivesTheBaselineBits) {
  const std::pair<const char*, uint64_t> digests[] = {
      {"sine", 16022516092502488471u},
      {"square", 4549363189075569608u},
      {"saw", 6537719783721464892u},
      {"triangle", 18210665943285937295u}};
  for (const auto& [name, expected] : digests) {
    uint64_t digest = 0xcbf29ce484222325;  // 64-bit FNV-1a over the samples' bits
    for (double freq : {16.351597831287414, 233.08188075904496, 440.0, 3729.3100921447194, 15804.264}) {
      for (double duration : {0.0113, 0.5, 2.37}) {
        for (double sample : detail::generateOscillator(SampleRate, name, freq, duration, 0.83)) {
          uint64_t bits;
          std::memcpy(&bits, &sample, sizeof bits);
          for (int byte = 0; byte < 8; ++byte) digest = (digest ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3;
        }
      }
    }
    EXPECT_EQ(digest, expected) << name;
  }
}

TEST(OscillatorTest, UnknownWaveformsGiveFullLengthSilence) {
  for (const std::string name : {"Sine", "SINE", "sawtooth", "", "noise"}) {
    const std::vector<double> out = detail::generateOscillator(SampleRate, name, 440, 1, 1);
    EXPECT_EQ(out, std::vector<double>(44100, 0.0)) << '"' << name << '"';
  }
}

// A tone made in parts is the whole tone, sample for sample: on every
// waveform, across both fades, and where the library's functions serve in
// place of the fast loops.
TEST(NotePartTest, PartsAreTheWholeTonesSamples) {
  for (const Waveform waveform : {Waveform::sine, Waveform::square, Waveform::saw, Waveform::triangle, Waveform::none}) {
    for (const double freq : {440.0, 3e16}) {
      std::vector<double> whole;
      renderNote(whole, SampleRate, waveform, freq, 0.25, 0.8);
      std::vector<double> part;
      for (const size_t size : {size_t{1}, size_t{97}, size_t{4096}}) {
        std::vector<double> joined;
        for (size_t first = 0; first < whole.size(); first += size) {
          renderNotePart(part, SampleRate, waveform, freq, 0.25, 0.8, first, size);
          joined.insert(joined.end(), part.begin(), part.end());
        }
        ASSERT_EQ(joined.size(), whole.size());
        EXPECT_EQ(std::memcmp(joined.data(), whole.data(), whole.size() * sizeof(double)), 0)
            << static_cast<int>(waveform) << " at " << freq << " Hz in parts of " << size;
      }
      renderNotePart(part, SampleRate, waveform, freq, 0.25, 0.8, whole.size() - 5, 100);
      EXPECT_EQ(part.size(), 5u);
    }
  }
}

}  // namespace
}  // namespace vorlo::audio::detail
