// Every bundled example song renders into a WAV file named after the song,
// as long as its tempo and bars say, and not silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/run_in_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace vorlo {
namespace {

using testing::RunInProcess;
using testing::SourcePath;
using testing::TempDir;

struct Example {
  std::string file;     // under examples/
  std::string wavName;  // the song's name made safe, with ".wav"
  int64_t bpm;
  int64_t bars;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.file; }

const Example kExamples[] = {
    {"hello.yaml", "Hello Tune.wav", 100, 2},
    {"song.yaml", "Morning Sketch.wav", 120, 2},
    {"waveforms.yaml", "Four Colours.wav", 120, 4},
    {"loop-and-once.yaml", "Once and Again.wav", 100, 2},
    {"panning.yaml", "Left to Right.wav", 120, 2},
    {"rests.yaml", "Room to Breathe.wav", 80, 2},
    {"sharps-and-flats.yaml", "Sharps and Flats.wav", 132, 7},
    {"reused-track.yaml", "Lead and Double.wav", 110, 4},
    {"unicode-name.yaml", "Café Nocturne- 夜曲.wav", 72, 2},
};

// The frame count the renderer computes: beats × (60 ÷ tempo × rate), truncated.
int64_t Frames(const Example& e) {
  const double samplesPerBeat = (60.0 / static_cast<double>(e.bpm)) * 44100.0;
  return static_cast<int64_t>(static_cast<double>(e.bars * 4) * samplesPerBeat);
}

class ExampleSong : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleSong, RendersToAFileOfItsLength) {
  const Example& example = GetParam();
  TempDir out;
  auto result = RunInProcess({"-input", SourcePath("examples/" + example.file), "-output", out.path()});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");

  const testing::WavFile wav = testing::ReadWav(out.Join(example.wavName));
  EXPECT_EQ(wav.samples.size(), static_cast<size_t>(2 * Frames(example)));
  // Normalisation puts the loudest sample at 0.9 of full scale; anything else
  // means the song rendered silence (a misspelt instrument, say).
  EXPECT_EQ(testing::PeakSample(wav.samples), 29490);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleSong, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name = info.param.file.substr(0, info.param.file.find('.'));
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(ExampleSongs, EveryFileInTheDirectoryIsRendered) {
  std::set<std::string> listed;
  for (const Example& e : kExamples) listed.insert(e.file);
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("examples"))) {
    if (entry.path().extension() != ".yaml") continue;
    EXPECT_TRUE(listed.contains(entry.path().filename().string()))
        << entry.path().filename() << " is missing from kExamples";
  }
}

}  // namespace
}  // namespace vorlo
