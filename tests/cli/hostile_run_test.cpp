// Runs of the built program under conditions people really meet: a file-size
// limit, a log reader that has gone away, an output path of tens of thousands
// of components, too little memory at any point of the run, and a YAML reader
// that fails from within. Each must end like every other failure, with status
// 1 and a last entry that says what happened, or as a normal run.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/log_lines.h"
#include "tests/support/run_program.h"
#include "tests/support/song_file.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::kShortSong;
using testing::kShortSongFileSize;
using testing::LastLine;
using testing::RunResult;
using testing::SpawnVorlo;
using testing::TempDir;


constexpr rlim_t kMiB = rlim_t{1} << 20;

// What the next child is given; read after the fork, so plain globals will do.
rlim_t childAddressSpace = 0;
const char* childYamlFault = "";

void LimitChildAddressSpace() {
  const rlimit limit{childAddressSpace, childAddressSpace};
  ::setrlimit(RLIMIT_AS, &limit);
}

// --- A file-size limit -----------------------------------------------------------

void LimitFileSizeUnderTheDefaultSignal() {
  ::signal(SIGXFSZ, SIG_DFL);
  const rlimit limit{100 * 1024, 100 * 1024};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(FileSizeLimit, EndsTheWriteWithFileTooLarge) {
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  testing::RunOptions options;
  options.beforeExec = LimitFileSizeUnderTheDefaultSignal;

  const RunResult result = SpawnVorlo({"-input", song, "-output", dir.Join("out")}, options);
  EXPECT_EQ(result.exitStatus, 1) << result.standardError;
  EXPECT_EQ(LastLine(result.standardError), "Failed to write WAV file: write " + dir.Join("out/Fault.wav") +
                                     ": file too large");
  EXPECT_EQ(std::filesystem::file_size(dir.Join("out/Fault.wav")), 100u * 1024) << "the part written stays";
}

// --- A log reader that has gone away -----------------------------------------------

// Standard error becomes a pipe whose reading end is closed, as behind
// `2>&1 | head -n 1` once head has its line.
void LogIntoAClosedPipeUnderTheDefaultSignal() {
  ::signal(SIGPIPE, SIG_DFL);
  int ends[2];
  if (::pipe(ends) != 0) ::_exit(127);
  ::dup2(ends[1], STDERR_FILENO);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(LogReaderGone, RunGoesOnAndEndsWithItsOwnStatus) {
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  testing::RunOptions options;
  options.beforeExec = LogIntoAClosedPipeUnderTheDefaultSignal;

  EXPECT_EQ(SpawnVorlo({"-input", song, "-output", dir.Join("out")}, options).exitStatus, 0);
  EXPECT_EQ(std::filesystem::file_size(dir.Join("out/Fault.wav")), kShortSongFileSize);
  EXPECT_EQ(SpawnVorlo({"-input", dir.Join("missing.yaml")}, options).exitStatus, 1);
}

// --- An output path of many components -------------------------------------------

// Every one of the 65000 parents is looked up before the first fails; that
// must cost neither a call level nor a copy of the path each.
TEST(LongOutputPath, NamesTheFirstComponentThatFailsInLittleMemory) {
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  const std::string plain = dir.WriteFile("plain", "not a directory\n");
  std::string output = plain;
  for (int i = 0; i < 65000; ++i) output += "/a";
  testing::RunOptions options;
  if (VORLO_MEMORY_LIMITS) {
    childAddressSpace = 64 * kMiB;
    options.beforeExec = LimitChildAddressSpace;
  }

  const RunResult result = SpawnVorlo({"-input", song, "-output", output + "/"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to create output directory: mkdir " + plain + ": not a directory");
}

// --- Too little memory, anywhere in the run ------------------------------------------

// A run under an address-space cap of its own, set by prlimit rather than in
// the forked child, so that runs under different caps can go at once. Each
// works in a fresh directory, writing to "out" there, so that outcomes
// naming the output path read alike.
RunResult SpawnVorloUnderCap(const std::string& song, const std::string& directory,
                             const std::string& cap) {
  std::filesystem::create_directory(directory);
  return testing::RunProgram(
      "/usr/bin/prlimit", {"prlimit", "--as=" + cap, "--", VORLO_BINARY, "-input", song, "-output", "out"},
      testing::InDirectory(directory));
}

// Under a rising cap each run either ends as it does without one, or stops
// with status 1 and a last entry that it had not enough memory: never an
// abort, whichever allocation the cap meets first.
TEST(TooLittleMemory, EveryCapEndsAsWithoutOneOrWithNotEnoughMemory) {
  if (!VORLO_MEMORY_LIMITS) {
    GTEST_SKIP() << "a sanitized build reserves terabytes of address space, and its allocator "
                    "ends the process itself when memory runs out";
  }
  TempDir dir;
  // An 8 MiB name: the log entries, the file name and the joined path that
  // carry it each need megabytes after the song has loaded.
  const std::string bigName = dir.WriteFile(
      "big-name.yaml", "name: " + std::string(8 << 20, 'n') + "\n" + std::string(kShortSong.substr(12)));
  const std::string example = testing::SourcePath("examples/song.yaml");
  int stoppedInTheRun = 0;

  for (const std::string& song : {bigName, example}) {
    const std::string runs = dir.Join(std::filesystem::path(song).stem().string());
    std::filesystem::create_directory(runs);
    const RunResult free = SpawnVorloUnderCap(song, runs + "/free", "unlimited");
    std::vector<rlim_t> caps;
    for (rlim_t cap = 16 * kMiB; cap <= 160 * kMiB; cap += 4 * kMiB) caps.push_back(cap);
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < caps.size(); first += kAtOnce) {
      std::vector<std::future<RunResult>> batch;
      for (size_t i = first; i < std::min(caps.size(), first + kAtOnce); ++i) {
        batch.push_back(std::async(std::launch::async, SpawnVorloUnderCap, song,
                                   runs + "/" + std::to_string(caps[i] / kMiB), std::to_string(caps[i])));
      }
      for (size_t i = first; i < first + batch.size(); ++i) {
        const RunResult capped = batch[i - first].get();
        const std::string last = LastLine(capped.standardError);
        if (capped.exitStatus == free.exitStatus && last == LastLine(free.standardError)) continue;
        const rlim_t cap = caps[i];
        EXPECT_EQ(capped.exitStatus, 1) << song << " under " << cap / kMiB << " MiB";
        // The mix buffer's refusal also names the frames it was to hold.
        const bool mixRefused = last.starts_with("Failed to generate audio: not enough memory for ") &&
                                last.ends_with(" frames");
        EXPECT_TRUE(last.ends_with(": not enough memory") || mixRefused)
            << song << " under " << cap / kMiB << " MiB: " << last.substr(0, 200);
        stoppedInTheRun += last == "Run stopped: not enough memory";
      }
    }
  }
  EXPECT_GT(stoppedInTheRun, 0) << "no cap reached the texts made after the song loaded";
}

// Memory that runs out inside the WAV writer ends the write with its own
// fatal entry, as any other failure of the write does.
TEST(TooLittleMemory, InsideTheWriterEndsTheWrite) {
  if (!VORLO_MEMORY_LIMITS) {
    GTEST_SKIP() << "a sanitized build's allocator stands in front of the one preloaded";
  }
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  testing::RunOptions options;
  options.beforeExec = [] { ::setenv("LD_PRELOAD", VORLO_MEMORY_FAULT_LIBRARY, 1); };
  const RunResult result = SpawnVorlo({"-input", song, "-output", dir.Join("out")}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to write WAV file: not enough memory");
}

// --- A YAML reader that fails from within ---------------------------------------------

void PreloadTheYamlFault() {
  ::setenv("VORLO_YAML_FAULT", childYamlFault, 1);
  ::setenv("LD_PRELOAD", VORLO_YAML_FAULT_LIBRARY, 1);
  // A sanitized build's runtime wants to be first among the libraries.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string merged = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  ::setenv("ASAN_OPTIONS", merged.c_str(), 1);
}

struct ReaderFaultCase {
  const char* name;
  const char* fault;  // VORLO_YAML_FAULT
  bool deep;          // brackets enough for the nesting scan to run before the parse
  std::string lastLine;
};

void PrintTo(const ReaderFaultCase& c, std::ostream* os) { *os << c.name; }

class YamlReaderFault : public ::testing::TestWithParam<ReaderFaultCase> {};

TEST_P(YamlReaderFault, EndsTheLoadWithItsReason) {
  const ReaderFaultCase& c = GetParam();
  TempDir dir;
  const std::string song =
      dir.WriteFile("song.yaml", c.deep ? "deep: " + std::string(10001, '[') + "\n" : std::string(kShortSong));
  childYamlFault = c.fault;
  testing::RunOptions options;
  options.beforeExec = PreloadTheYamlFault;

  const RunResult result = SpawnVorlo({"-input", song, "-output", dir.Join("out")}, options);
  EXPECT_EQ(result.exitStatus, 1) << result.standardError;
  EXPECT_EQ(LastLine(result.standardError), c.lastLine);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, YamlReaderFault,
    ::testing::Values(
        ReaderFaultCase{"CannotStart", "init", false, "Failed to load song: not enough memory"},
        ReaderFaultCase{"CannotStartTheScan", "init", true, "Failed to load song: not enough memory"},
        ReaderFaultCase{"OutOfMemory", "memory", false, "Failed to load song: not enough memory"},
        ReaderFaultCase{"OutOfMemoryInTheScan", "memory", true, "Failed to load song: not enough memory"},
        ReaderFaultCase{"EmptyEvents", "empty", false,
                        "Failed to load song: yaml: unknown problem parsing YAML content"},
        ReaderFaultCase{"EmptyTokens", "empty", true,
                        "Failed to load song: yaml: unknown problem parsing YAML content"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlo
