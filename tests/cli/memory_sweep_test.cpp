// A song whose mix is far larger than the memory a limit leaves renders in
// two passes. Whatever the limit, a run either writes the whole mix's bytes
// or fails, before the output file is opened, with the file as it was; and
// once a limit is enough, every larger one is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/support/log_lines.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::LastLine;
using testing::ReadWholeFile;
using testing::RunResult;
using testing::TempDir;

constexpr long kMiB = 1 << 20;

// Two minutes of four tracks: an 85 MB mix, beyond half of any limit below.
constexpr std::string_view kSong = R"(name: Sweep
bpm: 120
length: 60
tracks:
  - {instrument: sine, volume: 0.5, pan: -0.5, pattern: [C4, E4, G4, C5], loop: true}
  - {instrument: square, volume: 0.3, pan: 0.5, pattern: [C2, G2], loop: true}
  - {instrument: saw, volume: 0.2, pattern: [E5, ., B4], loop: true}
  - {instrument: triangle, volume: 0.4, pan: 0.2, pattern: [A3, C4], loop: true}
)";
constexpr std::string_view kBefore = "the file as it was before the run";

struct Outcome {
  int exitStatus;
  std::string lastLine;
  std::string file;
};

// A run under `limit` (a prlimit option such as "--as=16777216") in a
// fresh directory of its own, whose output file holds kBefore beforehand.
Outcome RunUnder(const std::string& song, const std::string& directory, const std::string& limit) {
  std::filesystem::create_directories(directory + "/out");
  const std::string wav = directory + "/out/Sweep.wav";
  std::ofstream(wav) << kBefore;
  const RunResult run = testing::RunProgram(
      "/usr/bin/prlimit", {"prlimit", limit, "--", VORLO_BINARY, "-input", song, "-output", "out"},
      testing::InDirectory(directory));
  return {run.exitStatus, LastLine(run.standardError), ReadWholeFile(wav)};
}

TEST(MemorySweep, OnceALimitRendersEveryLargerOneDoes) {
  if (!VORLO_MEMORY_LIMITS) {
    GTEST_SKIP() << "a sanitized build reserves terabytes of address space";
  }
  TempDir dir;
  const std::string song = dir.WriteFile("sweep.yaml", std::string(kSong));
  const Outcome free = RunUnder(song, dir.Join("free"), "--as=unlimited");
  ASSERT_EQ(free.exitStatus, 0) << free.lastLine;

  for (const std::string kind : {"as", "data"}) {
    std::vector<long> limits;
    for (long mib = 8; mib <= 48; mib += 2) limits.push_back(mib);
    std::vector<Outcome> outcomes;
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < limits.size(); first += kAtOnce) {
      std::vector<std::future<Outcome>> batch;
      for (size_t i = first; i < std::min(limits.size(), first + kAtOnce); ++i) {
        batch.push_back(std::async(std::launch::async, RunUnder, song, dir.Join(kind + std::to_string(limits[i])),
                                   "--" + kind + "=" + std::to_string(limits[i] * kMiB)));
      }
      for (std::future<Outcome>& run : batch) outcomes.push_back(run.get());
    }
    long rendered = 0;  // the smallest limit that rendered
    for (size_t i = 0; i < limits.size(); ++i) {
      const Outcome& outcome = outcomes[i];
      const std::string under = kind + " limit of " + std::to_string(limits[i]) + " MiB";
      if (outcome.exitStatus == 0) {
        EXPECT_TRUE(outcome.file == free.file) << under << ": not the bytes of the unlimited run";
        if (rendered == 0) rendered = limits[i];
        continue;
      }
      EXPECT_EQ(rendered, 0) << under << " failed, though " << rendered << " MiB rendered: " << outcome.lastLine;
      EXPECT_EQ(outcome.exitStatus, 1) << under;
      EXPECT_TRUE(outcome.lastLine.ends_with(": not enough memory")) << under << ": " << outcome.lastLine;
      EXPECT_EQ(outcome.file, kBefore) << under << ": the output file was touched";
    }
    EXPECT_NE(rendered, 0) << "no " << kind << " limit rendered";
  }
}

}  // namespace
}  // namespace vorlo
