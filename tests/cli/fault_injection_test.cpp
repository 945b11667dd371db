// Faults injected from outside into runs of the built program: files and
// directories it may not use, paths that lead through a regular file,
// closed standard streams, and an output directory or a written file that
// changes between the moments the run looks it up.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

using testing::kShortSong;
using testing::kShortSongFileSize;
using testing::LastLine;
using testing::RunResult;
using testing::SpawnVorlo;
using testing::TempDir;


std::string Fill(std::string text, const std::string& dir) {
  for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size())) {
    text.replace(at, 3, dir);
  }
  return text;
}

// --- Runs as an unprivileged user --------------------------------------------

struct PermissionCase {
  const char* name;
  // Prepares the directory (open to everyone) and returns the arguments.
  std::function<std::vector<std::string>(const TempDir&)> arrange;
  std::string lastLine;  // "DIR" stands for the directory's path
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

void MakeDirectory(const std::string& path, mode_t mode) {
  std::filesystem::create_directory(path);
  ::chmod(path.c_str(), mode);
}

class PermissionFault : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionFault, EndsWithTheFileOperationError) {
  if (const std::string why = testing::WhyUnprivilegedRunsFail(); !why.empty()) GTEST_SKIP() << why;
  const PermissionCase& c = GetParam();
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::vector<std::string> args = c.arrange(dir);

  testing::RunOptions unprivileged;
  unprivileged.unprivileged = true;
  const RunResult result = SpawnVorlo(args, unprivileged);
  EXPECT_EQ(result.exitStatus, 1) << result.standardError;
  EXPECT_EQ(LastLine(result.standardError), Fill(c.lastLine, dir.path()));
  EXPECT_EQ(result.standardOutput, "");
}

INSTANTIATE_TEST_SUITE_P(
    Unprivileged, PermissionFault,
    ::testing::Values(
        PermissionCase{"SongFileUnreadable",
                       [](const TempDir& dir) {
                         const std::string song = dir.WriteFile("song.yaml", kShortSong);
                         ::chmod(song.c_str(), 0);
                         MakeDirectory(dir.Join("out"), 0777);
                         return std::vector<std::string>{"-input", song, "-output", dir.Join("out")};
                       },
                       "Failed to load song: open DIR/song.yaml: permission denied"},
        PermissionCase{"OutputParentNotWritable",
                       [](const TempDir& dir) {
                         const std::string song = dir.WriteFile("song.yaml", kShortSong);
                         MakeDirectory(dir.Join("ro"), 0555);
                         return std::vector<std::string>{"-input", song, "-output", dir.Join("ro/new")};
                       },
                       "Failed to create output directory: mkdir DIR/ro/new: permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Paths through a regular file ----------------------------------------------

TEST(PathThroughAFile, FailsWhereTheFileStandsInForADirectory) {
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  const std::string plain = dir.WriteFile("plain", "not a directory\n");

  const RunResult output = SpawnVorlo({"-input", song, "-output", plain + "/sub/deeper"});
  EXPECT_EQ(output.exitStatus, 1);
  EXPECT_EQ(LastLine(output.standardError), "Failed to create output directory: mkdir " + plain + ": not a directory");

  // The existence check lets "not a directory" through; the read then fails.
  const RunResult input = SpawnVorlo({"-input", plain + "/song.yaml", "-output", dir.Join("out")});
  EXPECT_EQ(input.exitStatus, 1);
  EXPECT_EQ(LastLine(input.standardError), "Failed to load song: open " + plain + "/song.yaml: not a directory");
}

// --- Standard streams closed -----------------------------------------------------

// The run must neither read its song from nor log into a file that takes
// the closed stream's number; with standard error closed the log has
// nowhere to go.
TEST(StandardStreamClosed, RunStillEndsWithItsStatusAndAnIntactFile) {
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  ASSERT_EQ(SpawnVorlo({"-input", song, "-output", dir.Join("logged")}).exitStatus, 0);
  const std::string expected = testing::ReadWholeFile(dir.Join("logged/Fault.wav"));

  struct Closed {
    const char* name;
    void (*close)();
  };
  const Closed cases[] = {{"stdin", [] { ::close(STDIN_FILENO); }},
                          {"stderr", [] { ::close(STDERR_FILENO); }}};
  for (const Closed& c : cases) {
    testing::RunOptions closed;
    closed.beforeExec = c.close;
    const std::string out = dir.Join(std::string("closed-") + c.name);
    EXPECT_EQ(SpawnVorlo({"-input", song, "-output", out}, closed).exitStatus, 0) << c.name;
    EXPECT_EQ(testing::ReadWholeFile(out + "/Fault.wav"), expected) << c.name;
    EXPECT_EQ(SpawnVorlo({"-input", dir.Join("missing.yaml")}, closed).exitStatus, 1) << c.name;
  }
}

// --- Lookups that find something else than the run left ------------------------

// The fault is passed through the environment; RunOptions only takes a
// plain function, so it is staged in this process's environment.
RunResult RunWithStatFault(const char* fault, const std::vector<std::string>& args) {
  ::setenv("VORLO_STAT_FAULT", fault, 1);
  testing::RunOptions options;
  options.beforeExec = [] {
    ::setenv("LD_PRELOAD", VORLO_STAT_FAULT_LIBRARY, 1);
    // A sanitized build's runtime wants to be first among the libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string merged = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", merged.c_str(), 1);
  };
  RunResult result = SpawnVorlo(args, options);
  ::unsetenv("VORLO_STAT_FAULT");
  return result;
}

struct LookupCase {
  const char* name;
  const char* fault;  // VORLO_STAT_FAULT for the preloaded library
  int exitStatus;
  std::string lastLine;  // "DIR" stands for the test's directory
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LookupFault : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupFault, IsMadeGoodOrReported) {
  const LookupCase& c = GetParam();
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);

  const RunResult result = RunWithStatFault(c.fault, {"-input", song, "-output", dir.Join("out")});
  EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
  EXPECT_EQ(LastLine(result.standardError), Fill(c.lastLine, dir.path()));
  if (c.exitStatus == 0) {
    EXPECT_EQ(std::filesystem::file_size(dir.Join("out/Fault.wav")), kShortSongFileSize);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LookupFault,
    ::testing::Values(
        // The output directory is looked up before the song is loaded and
        // again once it is rendered; these act at the second lookup, as if
        // the directory had changed while the song rendered.
        LookupCase{"OutputDirectoryRemoved", "rmdir:2:/out", 0, "Output: DIR/out/Fault.wav"},
        LookupCase{"OutputDirectoryReplacedByAFile", "replace:2:/out", 1,
                   "Failed to create output directory: mkdir DIR/out: not a directory"},
        LookupCase{"RemovedBeforeTheCheck", "remove:1", 1,
                   "Failed to verify output file was created: stat DIR/out/Fault.wav: no such file or directory"},
        LookupCase{"RemovedBeforeTheSizeIsRead", "remove:2", 1,
                   "Failed to verify output file was created: stat DIR/out/Fault.wav: no such file or directory"},
        LookupCase{"SizeLookupDenied", "deny:2", 1,
                   "Failed to verify output file was created: stat DIR/out/Fault.wav: permission denied"},
        // Only "does not exist" fails the check itself.
        LookupCase{"CheckDenied", "deny:1", 0, "Output: DIR/out/Fault.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlo
