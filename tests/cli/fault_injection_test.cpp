// Faults injected from outside into runs of the built program: files and
// directories it may not use, paths that lead through a regular file, an
// output directory that vanishes while the song renders, and a written file
// that vanishes or cannot be looked up when the run checks it.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::LogLines;
using testing::RunProgram;
using testing::RunResult;
using testing::RunVorlo;
using testing::TempDir;

// One bar at 240 BPM: 44100 frames, a file of 176444 bytes.
constexpr std::string_view kShortSong =
    "name: Fault\nbpm: 240\nlength: 1\ntracks:\n  - {instrument: sine, volume: 1, pattern: [A4]}\n";

// Eight tracks over four minutes (10584000 frames): long enough to render
// that a test acting on the first log entries of the render acts inside it.
constexpr std::string_view kLongSong = R"(name: Long
bpm: 120
length: 120
tracks:
  - {instrument: sine, volume: 0.5, pattern: [C4, E4, G4, C5], loop: true}
  - {instrument: square, volume: 0.5, pattern: [C4, E4, G4, C5], loop: true}
  - {instrument: saw, volume: 0.5, pattern: [C4, E4, G4, C5], loop: true}
  - {instrument: triangle, volume: 0.5, pattern: [C4, E4, G4, C5], loop: true}
  - {instrument: sine, volume: 0.5, pan: -1, pattern: [A2], loop: true}
  - {instrument: sine, volume: 0.5, pan: 1, pattern: [A5, ., A6], loop: true}
  - {instrument: saw, volume: 0.2, pan: 0.5, pattern: [F#3, Bb3], loop: true}
  - {instrument: square, volume: 0.2, pan: -0.5, pattern: [D4], loop: true}
)";
constexpr uint64_t kLongSongFileSize = 44 + 4 * uint64_t{10584000};

std::string LastLogLine(const RunResult& result) {
  const std::vector<std::string> lines = LogLines(result.standardError);
  return lines.empty() ? "" : lines.back();
}

// --- Runs as an unprivileged user --------------------------------------------

// Tests run as root, which may read and write any file; permission faults
// need the child to run as the unprivileged uid 65534.
RunResult RunUnprivileged(const std::vector<std::string>& args) {
  if (::geteuid() != 0) return RunVorlo(args);
  std::vector<std::string> argv{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                VORLO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", argv);
}

// Empty when uid 65534 can run the program, otherwise why not.
std::string WhyUnprivilegedRunsFail() {
  if (::geteuid() != 0) return "";
  if (::access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is not installed";
  if (RunUnprivileged({"-help"}).exitStatus != 0) {
    return "uid 65534 cannot run " VORLO_BINARY " (a directory on its path is closed to it)";
  }
  return "";
}

struct PermissionCase {
  const char* name;
  // Prepares the directory (open to everyone) and returns the arguments.
  std::function<std::vector<std::string>(const TempDir&)> arrange;
  std::string lastLine;  // "DIR" stands for the directory's path
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

std::string Fill(std::string text, const std::string& dir) {
  for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size())) {
    text.replace(at, 3, dir);
  }
  return text;
}

void MakeDirectory(const std::string& path, mode_t mode) {
  std::filesystem::create_directory(path);
  ::chmod(path.c_str(), mode);
}

class PermissionFault : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionFault, EndsWithTheFileOperationError) {
  if (const std::string why = WhyUnprivilegedRunsFail(); !why.empty()) GTEST_SKIP() << why;
  const PermissionCase& c = GetParam();
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::vector<std::string> args = c.arrange(dir);

  const RunResult result = RunUnprivileged(args);
  EXPECT_EQ(result.exitStatus, 1) << result.standardError;
  EXPECT_EQ(LastLogLine(result), Fill(c.lastLine, dir.path()));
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

  const RunResult output = RunVorlo({"-input", song, "-output", plain + "/sub/deeper"});
  EXPECT_EQ(output.exitStatus, 1);
  EXPECT_EQ(LastLogLine(output), "Failed to create output directory: mkdir " + plain + ": not a directory");

  // The existence check lets "not a directory" through; the read then fails.
  const RunResult input = RunVorlo({"-input", plain + "/song.yaml", "-output", dir.Join("out")});
  EXPECT_EQ(input.exitStatus, 1);
  EXPECT_EQ(LastLogLine(input), "Failed to load song: open " + plain + "/song.yaml: not a directory");
}

// --- Standard error closed -------------------------------------------------------

// The log then has nowhere to go, and none of it may land in the files the
// run opens in its place.
TEST(StandardErrorClosed, RunStillEndsWithItsStatusAndAnIntactFile) {
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);
  testing::RunOptions closed;
  closed.beforeExec = [] { ::close(STDERR_FILENO); };

  ASSERT_EQ(RunVorlo({"-input", song, "-output", dir.Join("logged")}).exitStatus, 0);
  EXPECT_EQ(RunVorlo({"-input", song, "-output", dir.Join("quiet")}, closed).exitStatus, 0);
  EXPECT_EQ(testing::ReadWholeFile(dir.Join("quiet/Fault.wav")),
            testing::ReadWholeFile(dir.Join("logged/Fault.wav")));
  EXPECT_EQ(RunVorlo({"-input", dir.Join("missing.yaml")}, closed).exitStatus, 1);
}

// --- The output directory changes while the song renders -----------------------

// A run whose standard error is read as it arrives, so that a test can act at
// a chosen point of the run.
class LiveRun {
 public:
  explicit LiveRun(const std::vector<std::string>& args) {
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(errPipe[1], STDERR_FILENO);
      std::vector<std::string> argv{"vorlo"};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> raw;
      for (std::string& arg : argv) raw.push_back(arg.data());
      raw.push_back(nullptr);
      ::execv(VORLO_BINARY, raw.data());
      ::_exit(127);
    }
    ::close(errPipe[1]);
    fd_ = errPipe[0];
  }
  ~LiveRun() { Finish(); }

  // Reads until `text` has arrived; false if the output ended first.
  bool WaitFor(std::string_view text) {
    while (err_.find(text) == std::string::npos) {
      if (!ReadSome(-1)) return false;
    }
    return true;
  }

  // Everything that has arrived so far, without waiting.
  const std::string& Arrived() {
    while (ReadSome(0)) {
    }
    return err_;
  }

  // Reads the rest of the output and returns the exit status.
  int Finish() {
    while (ReadSome(-1)) {
    }
    if (pid_ > 0) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return exitStatus_;
  }

  const std::string& standardError() const { return err_; }

 private:
  // One read of what is available within `timeoutMs` (-1: wait); false when
  // nothing came.
  bool ReadSome(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd poller{fd_, POLLIN, 0};
    int ready = ::poll(&poller, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    err_.append(buffer, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int exitStatus_ = -1;
  std::string err_;
};

struct MidRenderCase {
  const char* name;
  std::function<void(const std::string& out)> change;
  int exitStatus;
  std::string lastLine;  // "DIR" stands for the test's directory; empty: the run succeeds
};

void PrintTo(const MidRenderCase& c, std::ostream* os) { *os << c.name; }

class OutputDirectoryChangesWhileRendering : public ::testing::TestWithParam<MidRenderCase> {};

TEST_P(OutputDirectoryChangesWhileRendering, IsCreatedAgainOrReported) {
  const MidRenderCase& c = GetParam();
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kLongSong);
  const std::string out = dir.Join("out");

  LiveRun run({"-input", song, "-output", out});
  // Logged once the beat grid is known, before the mix is rendered.
  ASSERT_TRUE(run.WaitFor("Total song length:")) << run.standardError();
  c.change(out);
  if (run.Arrived().find("Generated ") != std::string::npos) {
    run.Finish();
    GTEST_SKIP() << "the song finished rendering before the directory could be changed";
  }

  EXPECT_EQ(run.Finish(), c.exitStatus) << run.standardError();
  if (c.lastLine.empty()) {
    EXPECT_EQ(std::filesystem::file_size(out + "/Long.wav"), kLongSongFileSize);
  } else {
    const std::vector<std::string> lines = LogLines(run.standardError());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Fill(c.lastLine, dir.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputDirectoryChangesWhileRendering,
    ::testing::Values(
        MidRenderCase{"Removed", [](const std::string& out) { ::rmdir(out.c_str()); }, 0, ""},
        MidRenderCase{"ReplacedByAFile",
                      [](const std::string& out) {
                        ::rmdir(out.c_str());
                        ::close(::open(out.c_str(), O_CREAT | O_WRONLY, 0644));
                      },
                      1, "Failed to create output directory: mkdir DIR/out: not a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The written file at the check ---------------------------------------------

struct LookupCase {
  const char* name;
  const char* fault;  // VORLO_STAT_FAULT for the preloaded library
  int exitStatus;
  std::string lastLine;  // "DIR" stands for the test's directory
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class WrittenFileAtTheCheck : public ::testing::TestWithParam<LookupCase> {};

TEST_P(WrittenFileAtTheCheck, OnlyAMissingOrUnsizableFileFails) {
  const LookupCase& c = GetParam();
  TempDir dir;
  const std::string song = dir.WriteFile("song.yaml", kShortSong);

  // The fault is passed through the environment; RunOptions only takes a
  // plain function, so it is staged in this process's environment.
  ::setenv("VORLO_STAT_FAULT", c.fault, 1);
  testing::RunOptions options;
  options.beforeExec = [] {
    ::setenv("LD_PRELOAD", VORLO_STAT_FAULT_LIBRARY, 1);
    // A sanitized build's runtime wants to be first among the libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string merged = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", merged.c_str(), 1);
  };
  const RunResult result = RunVorlo({"-input", song, "-output", dir.Join("out")}, options);
  ::unsetenv("VORLO_STAT_FAULT");

  EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
  const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), Fill(c.lastLine, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WrittenFileAtTheCheck,
    ::testing::Values(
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
