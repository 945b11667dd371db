// Whole runs of the built program, from the song file to the WAV file and
// the final report.

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::LogLines;
using testing::ReadWholeFile;
using testing::RunOptions;
using testing::RunResult;
using testing::RunVorlo;
using testing::TempDir;

// One bar at 120 BPM: 88200 frames.
std::string OneBarSong(const std::string& nameLine) {
  return nameLine + R"(
bpm: 120
length: 1
tracks:
  - instrument: sine
    volume: 0.5
    pattern: [C4, E4, G4, C5]
)";
}

uint32_t U32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[offset + i])} << (8 * i);
  return value;
}

int PeakOfData(const std::string& wav) {
  int peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    const auto sample = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
    peak = std::max(peak, std::abs(int{sample}));
  }
  return peak;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class RenderRun : public ::testing::Test {
 protected:
  // Runs vorlo in the test's directory on `song` (written to song.yaml).
  RunResult Render(const std::string& song, const std::vector<std::string>& outputArgs = {"-output", "out"},
                   RunOptions options = {}) {
    dir_.WriteFile("song.yaml", song);
    std::vector<std::string> args{"-input", "song.yaml"};
    args.insert(args.end(), outputArgs.begin(), outputArgs.end());
    options.workingDirectory = dir_.path();
    RunResult result = RunVorlo(args, options);
    EXPECT_EQ(result.standardOutput, "") << "standard output is never written";
    return result;
  }

  // The run's last log entry, which is the fatal one after a failure.
  static std::string LastLine(const RunResult& result) {
    std::vector<std::string> lines = LogLines(result.standardError);
    return lines.empty() ? "" : lines.back();
  }

  TempDir dir_;
};

TEST_F(RenderRun, ExampleSongFromStartToReport) {
  const RunResult result = Render(ReadWholeFile(testing::SourcePath("examples/song.yaml")));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;

  std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  ASSERT_EQ(lines.size(), 10u) << result.standardError;
  EXPECT_TRUE(std::regex_match(lines[7], std::regex(R"(Success! Generated 'Morning Sketch' in \d+\.\d{3}s)")))
      << lines[7];
  lines[7] = "Success! ...";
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

  const std::string wav = ReadWholeFile(dir_.Join("out/Morning Sketch.wav"));
  ASSERT_EQ(wav.size(), 705644u);
  EXPECT_EQ(U32At(wav, 40), 176400u * 4);
  EXPECT_EQ(PeakOfData(wav), 29490) << "the mix is normalised to 0.9";
}

TEST_F(RenderRun, ExampleSongReadsAsStandardWAVElsewhere) {
  const std::string sox = "/usr/bin/sox";
  if (::access(sox.c_str(), X_OK) != 0) GTEST_SKIP() << "sox is not installed (scripts/install-deps adds it)";
  ASSERT_EQ(Render(ReadWholeFile(testing::SourcePath("examples/song.yaml"))).exitStatus, 0);
  const std::string wav = dir_.Join("out/Morning Sketch.wav");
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
  EXPECT_EQ(decoded.standardError, "");
}

TEST_F(RenderRun, OneBarHeader) {
  const RunResult result = Render(OneBarSong("name: One Bar"));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Generated 176400 samples (2.00 seconds)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File size: 352844 bytes"), 1);
  const unsigned char expected[44] = {
      0x52, 0x49, 0x46, 0x46, 0x44, 0x62, 0x05, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
      0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
      0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x20, 0x62, 0x05, 0x00};
  const std::string wav = ReadWholeFile(dir_.Join("out/One Bar.wav"));
  ASSERT_EQ(wav.size(), 352844u);
  EXPECT_EQ(wav.substr(0, 44), std::string(reinterpret_cast<const char*>(expected), 44));
}

TEST_F(RenderRun, NoBarsGiveAHeaderOnly) {
  const RunResult result = Render("name: Nothing\nbpm: 90\nlength: 0\ntracks:\n  - instrument: sine\n    pattern: [C4]\n");
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::vector<std::string> lines = LogLines(result.standardError, {8, 9});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Generated 0 samples (0.00 seconds)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File size: 44 bytes"), 1);
  const std::string wav = ReadWholeFile(dir_.Join("out/Nothing.wav"));
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(U32At(wav, 4), 36u);
  EXPECT_EQ(U32At(wav, 40), 0u);
}

struct NameCase {
  const char* name;
  std::string nameLine;  // as written in the song file
  std::string songName;  // as loaded
  std::string fileName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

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
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Join("out")), {}), 1)
      << "exactly one file, directly in the output directory";
}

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
  const std::string path = dir_.WriteFile("out/Tiny.wav", std::string(1 << 20, 'x'));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const RunResult result = Render(OneBarSong("name: Tiny"));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(ReadWholeFile(path).size(), 352844u);
  EXPECT_EQ(ModeOf(path), 0640u);
}

void LimitFileSize() {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(RenderRun, WriteFailuresAreFatalAndLeaveThePartialFile) {
  RunOptions limited;
  limited.beforeExec = LimitFileSize;
  RunResult result = Render(OneBarSong("name: Tiny"), {"-output", "out"}, limited);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result), "Failed to write WAV file: write out/Tiny.wav: file too large");
  EXPECT_EQ(ReadWholeFile(dir_.Join("out/Tiny.wav")).size(), 4096u);

  std::filesystem::create_directory(dir_.Join("full"));
  ASSERT_EQ(::symlink("/dev/full", dir_.Join("full/Tiny.wav").c_str()), 0);
  result = Render(OneBarSong("name: Tiny"), {"-output", "full"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result), "Failed to write WAV file: write full/Tiny.wav: no space left on device");
}

TEST_F(RenderRun, NameTooLongForTheFileSystemFailsAtOpen) {
  const std::string name(300, 'n');
  const RunResult result = Render(OneBarSong("name: " + name));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result), "Failed to write WAV file: open out/" + name + ".wav: file name too long");
}

void BecomeNobody() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
      ::setresuid(65534, 65534, 65534) != 0) {
    ::_exit(126);
  }
}

TEST_F(RenderRun, OutputDirectoryNotWritable) {
  // The child runs as an unprivileged user, since root may write anywhere.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir_.Join("out"));
  ASSERT_EQ(::chmod(dir_.Join("out").c_str(), 0555), 0);
  RunOptions unprivileged;
  unprivileged.beforeExec = BecomeNobody;
  const RunResult result = Render(OneBarSong("name: Tiny"), {"-output", "out"}, unprivileged);
  if (result.exitStatus == 127 && result.standardError.empty()) {
    GTEST_SKIP() << "the built program or the test directory is out of reach for uid 65534";
  }
  ASSERT_NE(result.exitStatus, 126) << "could not drop privileges";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(LastLine(result), "Failed to write WAV file: open out/Tiny.wav: permission denied");
}

}  // namespace
}  // namespace vorlo
