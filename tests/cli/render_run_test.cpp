// Whole runs, from the song file to the WAV file and the final report: in
// this process, and spawned where the child's limits or user matter.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/log_lines.h"
#include "tests/support/run_in_process.h"
#include "tests/support/run_program.h"
#include "tests/support/song_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace vorlo {
namespace {

using testing::LastLine;
using testing::LogLines;
using testing::OneBarSong;
using testing::ReadWholeFile;
using testing::RunOptions;
using testing::RunResult;
using testing::TempDir;

// Whether `text` is elapsed seconds as the report gives them: whole seconds,
// a point, exactly three digits and "s".
bool IsElapsedSeconds(std::string_view text) {
  // An empty part is refused explicitly, as all_of holds for an empty range and ".123s" would
  // pass.
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const size_t point = text.find('.');
  // In "12.345s" the point is at 2 and the size is 7: 2 + 5, for the point, three digits and the
  // "s". The test for npos comes first because npos + 5 would wrap round to 4.
  return point != std::string_view::npos && text.ends_with('s') && text.size() == point + 5 &&
         digits(text.substr(0, point)) && digits(text.substr(point + 1, 3));
}

class RenderRun : public ::testing::Test {
 protected:
  // Runs vorlo in the test's directory on `song` (written to song.yaml), in
  // this process.
  RunResult Render(const std::string& song, const std::vector<std::string>& outputArgs = {"-output", "out"}) {
    return Checked(testing::RunInProcess(Arguments(song, outputArgs), testing::InDirectory(dir_.path())));
  }

  // The same as a process of its own, prepared by `options`.
  RunResult RenderSpawned(const std::string& song, const std::vector<std::string>& outputArgs,
                          RunOptions options) {
    // Replaces any working directory the caller set, as the arguments name song.yaml relative to
    // this one.
    options.workingDirectory = dir_.path();
    return Checked(testing::SpawnVorlo(Arguments(song, outputArgs), options));
  }

  TempDir dir_;

 private:
  std::vector<std::string> Arguments(const std::string& song, const std::vector<std::string>& outputArgs) {
    dir_.WriteFile("song.yaml", song);
    std::vector<std::string> args{"-input", "song.yaml"};
    args.insert(args.end(), outputArgs.begin(), outputArgs.end());
    return args;
  }

  static RunResult Checked(RunResult result) {
    EXPECT_EQ(result.standardOutput, "") << "standard output is never written";
    return result;
  }
};

TEST_F(RenderRun, ExampleSongFromStartToReport) {
  // Taken on both sides of the run, as the exact time of an entry cannot be known beforehand.
  const std::string before = testing::LocalTimeNow();
  const RunResult result = Render(ReadWholeFile(testing::SourcePath("examples/song.yaml")));
  const std::string after = testing::LocalTimeNow();
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // Each entry is stamped with the local date and time of the run (the
  // form orders as the times do, so a run across midnight passes too).
  for (const std::string& stamp : testing::EntryTimes(result.standardError)) {
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
  }

  // 8 and 9 are positions counted from 0: the report's second and third lines, which have no date
  // and time.
  std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  ASSERT_EQ(lines.size(), 10u) << result.standardError;
  const std::string_view report = "Success! Generated 'Morning Sketch' in ";
  EXPECT_TRUE(lines[7].starts_with(report) && IsElapsedSeconds(std::string_view(lines[7]).substr(report.size())))
      << lines[7];
  // The time taken differs from run to run, so once its form is checked a fixed text stands in for
  // the line.
  lines[7] = "Success! ...";
  // At 120 BPM a beat lasts half a second, 22050 frames at 44100 Hz. Eight beats make 176400
  // frames, which is 352800 samples over two channels and 4.00 seconds; at two bytes each, plus
  // the 44-byte header, the file has 705644 bytes.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Loading song from: song.yaml",
                       "Successfully loaded song: Morning Sketch (BPM: 120, Length: 2 bars)",
                       "Starting audio generation...",
                       "Generating song at 120.0 BPM, sample rate: 44100, samples per beat: 22050.0",
                       "Total song length: 8.0 beats",
                       "Generated 352800 samples (4.00 seconds)",
                       "Writing WAV file to: out/Morning Sketch.wav",
                       "Success! ...",
                       "File size: 705644 bytes",
                       "Output: out/Morning Sketch.wav",
                   }));
  // The report is one entry: its later lines carry no date and time.
  EXPECT_TRUE(result.standardError.ends_with("s\nFile size: 705644 bytes\nOutput: out/Morning Sketch.wav\n"));

  const testing::WavFile wav = testing::ReadWav(dir_.Join("out/Morning Sketch.wav"));
  EXPECT_EQ(wav.dataSize, 176400u * 4);
  ASSERT_EQ(wav.samples.size(), 352800u);
  // 0.9 of the largest 16-bit sample is 0.9 * 32767 = 29490.3, stored as 29490.
  EXPECT_EQ(testing::PeakSample(wav.samples), 29490) << "the mix is normalised to 0.9";
}

TEST_F(RenderRun, ExampleSongReadsAsStandardWAVElsewhere) {
  const std::string sox = "/usr/bin/sox";
  if (::access(sox.c_str(), X_OK) != 0) GTEST_SKIP() << "sox is not installed (scripts/install-deps adds it)";
  ASSERT_EQ(Render(ReadWholeFile(testing::SourcePath("examples/song.yaml"))).exitStatus, 0);
  const std::string wav = dir_.Join("out/Morning Sketch.wav");
  // With -s sox counts samples per channel, so it gives 176400 where the log says 352800.
  const std::pair<std::string, std::string> fields[] = {
      {"-t", "wav"}, {"-r", "44100"}, {"-c", "2"}, {"-b", "16"}, {"-e", "Signed Integer PCM"}, {"-s", "176400"},
  };
  for (const auto& [option, expected] : fields) {
    RunResult info = testing::RunProgram(sox, {"sox", "--i", option, wav});
    EXPECT_EQ(info.exitStatus, 0) << info.standardError;
    EXPECT_EQ(info.standardOutput, expected + "\n") << option;
  }
  // Decoding every sample finds nothing to complain about.
  RunResult decoded = testing::RunProgram(sox, {"sox", "-V2", wav, "-n"});
  EXPECT_EQ(decoded.exitStatus, 0);
  // At -V2 sox reports warnings as well as errors, so an empty text means neither came up.
  EXPECT_EQ(decoded.standardError, "");
}

// One bar lasts two seconds here: 88200 frames of 4 bytes are 352800, and the header makes it
// 352844.
TEST_F(RenderRun, OneBarHeader) {
  const RunResult result = Render(OneBarSong("name: One Bar"));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Generated 176400 samples (2.00 seconds)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File size: 352844 bytes"), 1);
  const std::string wav = ReadWholeFile(dir_.Join("out/One Bar.wav"));
  ASSERT_EQ(wav.size(), 352844u);
  EXPECT_EQ(wav.substr(0, 44), testing::TwoSecondHeader());
}

// The track has a note, but a length of 0 leaves no time to play it. The run still succeeds and
// writes the 44-byte header alone.
TEST_F(RenderRun, NoBarsGiveAHeaderOnly) {
  const RunResult result = Render("name: Nothing\nbpm: 90\nlength: 0\ntracks:\n  - instrument: sine\n    pattern: [C4]\n");
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Generated 0 samples (0.00 seconds)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File size: 44 bytes"), 1);
  const std::string bytes = ReadWholeFile(dir_.Join("out/Nothing.wav"));
  ASSERT_EQ(bytes.size(), 44u);
  const testing::WavFile wav = testing::ParseWav(bytes);
  // A RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36.
  EXPECT_EQ(wav.fileSize, 36u);
  EXPECT_EQ(wav.dataSize, 0u);
}

struct NameCase {
  const char* name;
  std::string nameLine;  // as written in the song file
  std::string songName;  // as loaded
  std::string fileName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// RenderRun already derives from GoogleTest's Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RenderRunNames : public RenderRun, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RenderRunNames, FileIsNamedAfterTheSongInTheOutputDirectory) {
  const NameCase& c = GetParam();
  const RunResult result = Render(OneBarSong(c.nameLine));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::string outputPath = "out/" + c.fileName;
  const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  ASSERT_EQ(lines.size(), 10u) << result.standardError;
  EXPECT_EQ(lines[6], "Writing WAV file to: " + outputPath);
  EXPECT_TRUE(lines[7].starts_with("Success! Generated '" + c.songName + "' in ")) << lines[7];
  EXPECT_EQ(lines[9], "Output: " + outputPath);
  EXPECT_EQ(ReadWholeFile(dir_.Join(outputPath)).size(), 352844u);
  // The braces make a default iterator, which is the end, so the distance is the number of
  // entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Join("out")), {}), 1)
      << "exactly one file, directly in the output directory";
}

// Each code point replaced gives one hyphen: the heart and its variation selector make two, the
// note one, hence "-- Love -.wav". An empty name leaves just the extension.
INSTANTIATE_TEST_SUITE_P(
    Names, RenderRunNames,
    ::testing::Values(NameCase{"Punctuation", R"(name: "My Song: Part 2/3")", "My Song: Part 2/3", "My Song- Part 2-3.wav"},
                      NameCase{"Empty", R"(name: "")", "", ".wav"},
                      NameCase{"ClimbingPath", R"(name: "../../etc/x")", "../../etc/x", "------etc-x.wav"},
                      NameCase{"OtherScripts", "name: Ünïcødé 日本 ½ ٠١٢", "Ünïcødé 日本 ½ ٠١٢", "Ünïcødé 日本 ½ ٠١٢.wav"},
                      NameCase{"EmojiAndVariationSelector", "name: \"\u2764\ufe0f Love 🎵\"", "\u2764\ufe0f Love 🎵",
                               "-- Love -.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderRun, OutputPathIsCleanedLexically) {
  // The path is tidied as text: "a/../b" becomes b though no directory a exists, and without the
  // option the default leaves no "./" in front.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-output", "./out//sub/"}, "out/sub/Tiny.wav"},
      {{}, "Tiny.wav"},
      {{"-output", "a/../b"}, "b/Tiny.wav"},
      {{"-output", dir_.path() + "//abs/./"}, dir_.path() + "/abs/Tiny.wav"},
  };
  for (const auto& [outputArgs, outputPath] : cases) {
    const RunResult result = Render(OneBarSong("name: Tiny"), outputArgs);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
    ASSERT_EQ(lines.size(), 10u) << result.standardError;
    EXPECT_EQ(lines[6], "Writing WAV file to: " + outputPath);
    EXPECT_EQ(lines[9], "Output: " + outputPath);
    const std::string onDisk = outputPath.starts_with("/") ? outputPath : dir_.Join(outputPath);
    EXPECT_EQ(ReadWholeFile(onDisk).size(), 352844u) << outputPath;
  }
}

TEST_F(RenderRun, ExistingFileIsRewrittenAndKeepsItsMode) {
  std::filesystem::create_directory(dir_.Join("out"));
  // 1 MiB is longer than the new file's 352844 bytes, so the size checked below shows that no tail
  // of the old content is left.
  const std::string path = dir_.WriteFile("out/Tiny.wav", std::string(1 << 20, 'x'));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const RunResult result = Render(OneBarSong("name: Tiny"));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(ReadWholeFile(path).size(), 352844u);
  EXPECT_EQ(testing::ModeOf(path), 0640u);
}

// A write past the limit raises SIGXFSZ, which by default ends the process. Ignoring it, a setting
// that lasts through exec, leaves the write to fail with "file too large", so the program can
// report it.
void LimitFileSize() {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(RenderRun, WriteFailuresAreFatalAndLeaveThePartialFile) {
  RunOptions limited;
  // Set in the child alone, hence the spawned run: in this process the limit would bind the tests
  // themselves.
  limited.beforeExec = LimitFileSize;
  RunResult result = RenderSpawned(OneBarSong("name: Tiny"), {"-output", "out"}, limited);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to write WAV file: write out/Tiny.wav: file too large");
  EXPECT_EQ(ReadWholeFile(dir_.Join("out/Tiny.wav")).size(), 4096u);

  std::filesystem::create_directory(dir_.Join("full"));
  // /dev/full opens normally and refuses each write for lack of space, so the link makes the
  // failure come from the write, not from the open.
  ASSERT_EQ(::symlink("/dev/full", dir_.Join("full/Tiny.wav").c_str()), 0);
  result = Render(OneBarSong("name: Tiny"), {"-output", "full"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to write WAV file: write full/Tiny.wav: no space left on device");
}

TEST_F(RenderRun, NameTooLongForTheFileSystemFailsAtOpen) {
  // With ".wav" the name has 304 bytes, over the usual limit of 255, while the directory "out" can
  // still be made.
  const std::string name(300, 'n');
  const RunResult result = Render(OneBarSong("name: " + name));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to write WAV file: open out/" + name + ".wav: file name too long");
}

TEST_F(RenderRun, OutputDirectoryNotWritable) {
  // Root may write whatever the mode says, so the run needs another user; where that cannot be
  // had, the test is skipped.
  if (const std::string why = testing::WhyUnprivilegedRunsFail(); !why.empty()) GTEST_SKIP() << why;
  // The other user must be able to pass through this directory to read song.yaml and to reach
  // "out".
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir_.Join("out"));
  // Reading and searching stay allowed, so the existing directory is accepted and only creating
  // the file in it fails.
  ASSERT_EQ(::chmod(dir_.Join("out").c_str(), 0555), 0);
  RunOptions unprivileged;
  unprivileged.unprivileged = true;
  const RunResult result = RenderSpawned(OneBarSong("name: Tiny"), {"-output", "out"}, unprivileged);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result.standardError), "Failed to write WAV file: open out/Tiny.wav: permission denied");
}

}  // namespace
}  // namespace vorlo
