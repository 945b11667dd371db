// Inputs built to exhaust memory or time, each run through the built program
// under a memory cap. Every one must end promptly with the outcome its case gives,
// using memory in proportion to the song and not to what the input would
// blow up to. (The CTest timeout is the hang guard; no speed is asserted.)

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/log_lines.h"
#include "tests/support/run_program.h"
#include "tests/support/song_file.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::LastLine;
using testing::Repeat;
using testing::RunResult;
using testing::SpawnVorlo;
using testing::TempDir;

constexpr rlim_t kMiB = rlim_t{1} << 20;

// The cap for the next child; read after the fork, so a plain global will do.
rlim_t childMemoryLimit = 0;

void LimitChildMemory() {
  const rlimit limit{childMemoryLimit, childMemoryLimit};
  ::setrlimit(RLIMIT_DATA, &limit);
}

// A playable one-bar song whose bulk lies in `extra` (top-level lines).
std::string SongWith(const std::string& extra) {
  return "name: Bound\nbpm: 120\nlength: 1\ntracks:\n"
         "  - {instrument: sine, volume: 1, pattern: [A4]}\n" +
         extra;
}

std::string TempoSong(int64_t bpm, int64_t bars) {
  return "name: Bound\nbpm: " + std::to_string(bpm) + "\nlength: " + std::to_string(bars) +
         "\ntracks:\n  - {instrument: sine, volume: 1, pattern: [A4], loop: true}\n";
}

struct BoundCase {
  const char* name;
  std::function<std::string()> song;  // empty: the input is /dev/zero
  rlim_t memoryLimit;
  int exitStatus;
  // For a failing run the last log line (or, after "...", how it ends); for
  // a finished one the frames rendered.
  std::string lastLine;
  int64_t frames = 0;
  // Cases that would really allocate what the cap refuses run only with a cap.
  bool needsCap = false;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class ResourceBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ResourceBound, EndsWithItsOutcomeWithinTheMemoryCap) {
  const BoundCase& c = GetParam();
  if (c.needsCap && !VORLO_MEMORY_LIMITS) {
    GTEST_SKIP() << "needs a memory cap, which a sanitized build cannot set";
  }
  TempDir dir;
  const std::string input = c.song ? dir.WriteFile("song.yaml", c.song()) : "/dev/zero";
  const std::string out = dir.Join("out");

  testing::RunOptions options;
  if (VORLO_MEMORY_LIMITS) {
    childMemoryLimit = c.memoryLimit;
    options.beforeExec = LimitChildMemory;
  }
  const RunResult result = SpawnVorlo({"-input", input, "-output", out}, options);
  RecordProperty("peak_resident_kib", std::to_string(result.peakResidentKiB));
  RecordProperty("input_bytes", std::to_string(c.song ? std::filesystem::file_size(input) : 0));

  ASSERT_EQ(result.exitStatus, c.exitStatus) << result.standardError.substr(0, 4000);
  if (c.exitStatus == 0) {
    EXPECT_EQ(std::filesystem::file_size(out + "/Bound.wav"), uint64_t(44 + 4 * c.frames));
  } else {
    const std::string last = LastLine(result.standardError);
    if (c.lastLine.starts_with("...")) {
      EXPECT_TRUE(last.ends_with(c.lastLine.substr(3))) << last;
    } else {
      EXPECT_EQ(last, c.lastLine);
    }
  }
}

// Every alias stands for a 100-entry track: 20000 of them would decode two
// million entries from a file of 150 KB.
std::string AliasFanOut() {
  return "tracks:\n  - &t {instrument: sine, pattern: [" + Repeat("C4, ", 99) + "C4]}\n" +
         Repeat("  - *t\n", 20000);
}

// Each level merges the one below ten times over: 10^9 merged keys at the top.
std::string MergeChain() {
  std::string song = "tracks:\n  - &m0 {instrument: sine, volume: 1, pattern: [C4]}\n";
  for (int level = 1; level <= 9; ++level) {
    const std::string below = "*m" + std::to_string(level - 1);
    song += "  - &m" + std::to_string(level) + " {<<: [" + Repeat(below + ", ", 9) + below + "]}\n";
  }
  return song;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ResourceBound,
    ::testing::Values(
        BoundCase{"AliasFanOut", AliasFanOut, 64 * kMiB, 1,
                  "Failed to load song: yaml: document contains excessive aliasing"},
        BoundCase{"MergeChain", MergeChain, 64 * kMiB, 1,
                  "Failed to load song: yaml: document contains excessive aliasing"},
        // The song mapping and 9999 sequences make 10000 block levels.
        BoundCase{"BlockNestingAtTheLimit",
                  [] { return SongWith("deep:\n" + Repeat("- ", 9999) + "x\n"); }, 64 * kMiB, 0,
                  "", 88200},
        BoundCase{"FlowNestingAtTheLimit",
                  [] { return SongWith("deep: " + Repeat("[", 10000) + Repeat("]", 10000) + "\n"); },
                  64 * kMiB, 0, "", 88200},
        // Long flow content within the nesting limit: a list ten brackets
        // deep of 7.6 million entries (15 MB), and mappings 9000 deep.
        BoundCase{"LongListTenBracketsDeep",
                  [] {
                    return SongWith("deep: " + Repeat("[", 10) + Repeat("x,", 7599999) + "x" +
                                    Repeat("]", 10) + "\n");
                  },
                  1024 * kMiB, 0, "", 88200},
        BoundCase{"FlowMappingsNineThousandDeep",
                  [] { return SongWith("deep: " + Repeat("{a: ", 9000) + "x" + Repeat("}", 9000) + "\n"); },
                  64 * kMiB, 0, "", 88200},
        BoundCase{"BlockNestingFarPastTheLimit",
                  [] { return SongWith("deep:\n" + Repeat("- ", 1000000) + "x\n"); }, 64 * kMiB, 1,
                  "...: exceeded max depth of 10000"},
        BoundCase{"FlowNestingFarPastTheLimit",
                  [] { return "deep: " + Repeat("[", 1000000) + "\n"; }, 64 * kMiB, 1,
                  "Failed to load song: yaml: exceeded max depth of 10000"},
        // 40 MB of track-like mappings under a key the song does not have.
        BoundCase{"TensOfMegabytes",
                  [] {
                    return SongWith("library:\n" +
                                    Repeat("  - {name: spare, instrument: saw, volume: 0.25, pan: 0.5, "
                                           "pattern: [C4, D4, E4, F4, G4, A4, B4, C5], loop: true}\n",
                                           400000));
                  },
                  1024 * kMiB, 0, "", 88200},
        // The same song with less memory than loading it takes.
        BoundCase{"TensOfMegabytesInTooLittleMemory",
                  [] {
                    return SongWith("library:\n" +
                                    Repeat("  - {name: spare, instrument: saw, volume: 0.25, pan: 0.5, "
                                           "pattern: [C4, D4, E4, F4, G4, A4, B4, C5], loop: true}\n",
                                           400000));
                  },
                  128 * kMiB, 1, "Failed to load song: not enough memory", 0, true},
        // A million-entry pattern over one bar plays its first four entries.
        BoundCase{"MillionEntryPattern",
                  [] {
                    return "name: Bound\nbpm: 120\nlength: 1\ntracks:\n  - instrument: saw\n"
                           "    volume: 1\n    pattern: [" + Repeat("C4, ", 999999) + "C4]\n";
                  },
                  512 * kMiB, 0, "", 88200},
        // 100000 copies of one key make 4999950000 repeated pairs.
        BoundCase{"RepeatedKeys", [] { return Repeat("bpm: 1\n", 100000); }, 64 * kMiB, 1,
                  "  too many errors, 4999949000 more not shown"},
        // A million type faults keep 1000 lines.
        BoundCase{"ManyTypeFaults",
                  [] { return "tracks:\n  - pattern: [" + Repeat("[x], ", 999999) + "[x]]\n"; },
                  256 * kMiB, 1, "  too many errors, 999000 more not shown"},
        // Just over the largest WAV file: refused before the 17 GB mix is made.
        BoundCase{"JustOverTheWavLimit", [] { return TempoSong(1, 102); }, 64 * kMiB, 1,
                  "Failed to generate audio: song too long: 102 bars at 1 BPM (a WAV file holds at "
                  "most 1073741814 frames)"},
        // Sixteen minutes, a mix of 677 MB under a cap of 64 MiB: rendered
        // twice, the second time as the file is written.
        BoundCase{"MixFarOverTheCap", [] { return TempoSong(1, 4); }, 64 * kMiB, 0, "", 42336000, true},
        // Beats a minute long, whose tones are made in parts.
        BoundCase{"MinuteLongBeatsInLittleMemory",
                  [] {
                    return "name: Bound\nbpm: 1\nlength: 1\ntracks:\n" +
                           Repeat("  - {instrument: saw, volume: 1, pattern: [A4], loop: true}\n", 3);
                  },
                  64 * kMiB, 0, "", 10584000, true},
        // 4 × 10^12 beats in 10583 frames.
        BoundCase{"HugeTempo", [] { return TempoSong(1000000000000000, 1000000000000); }, 64 * kMiB,
                  0, "", 10583},
        // One worker per track: ten thousand of them over 1764 frames.
        BoundCase{"TenThousandTracks",
                  [] {
                    return "name: Bound\nbpm: 6000\nlength: 1\ntracks:\n" +
                           Repeat("  - {instrument: saw, volume: 0.1, pattern: [A4, C5], loop: true}\n",
                                  10000);
                  },
                  256 * kMiB, 0, "", 1764},
        // Four minutes of a single note per beat.
        BoundCase{"TempoOne", [] { return TempoSong(1, 1); }, 512 * kMiB, 0, "", 10584000},
        BoundCase{"EndlessInput", nullptr, 512 * kMiB, 1,
                  "Failed to load song: read /dev/zero: file too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A song file past the 256 MiB read limit is refused without being read: a
// sparse file has that size without the disc space.
TEST(ResourceBoundFile, OversizedSongFileIsRefusedUnread) {
  TempDir dir;
  const std::string path = dir.WriteFile("huge.yaml", "name: Huge\n");
  std::filesystem::resize_file(path, (uintmax_t{256} << 20) + 1);

  testing::RunOptions options;
  if (VORLO_MEMORY_LIMITS) {
    childMemoryLimit = 64 * kMiB;
    options.beforeExec = LimitChildMemory;
  }
  const RunResult result = SpawnVorlo({"-input", path, "-output", dir.Join("out")}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to load song: read " + path + ": file too large");
}

// A song file of exactly the limit is read and loads: a comment pads it out.
TEST(ResourceBoundFile, SongFileOfExactlyTheLimitLoads) {
  TempDir dir;
  const std::string path = dir.WriteFile("edge.yaml", "name: Edge\nbpm: 120\nlength: 0\n#");
  {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    const std::string spaces(1 << 20, ' ');
    const uintmax_t padding = (uintmax_t{256} << 20) - std::filesystem::file_size(path) - 1;
    for (uintmax_t left = padding; left > 0; left -= std::min<uintmax_t>(left, spaces.size())) {
      file.write(spaces.data(), static_cast<std::streamsize>(std::min<uintmax_t>(left, spaces.size())));
    }
    file << '\n';
  }
  ASSERT_EQ(std::filesystem::file_size(path), uintmax_t{256} << 20);

  const RunResult result = SpawnVorlo({"-input", path, "-output", dir.Join("out")});
  EXPECT_EQ(result.exitStatus, 0) << LastLine(result.standardError);
  EXPECT_EQ(std::filesystem::file_size(dir.Join("out/Edge.wav")), 44u);
}

}  // namespace
}  // namespace vorlo
