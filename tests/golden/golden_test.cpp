// Every song in golden.tsv renders, through the built program, to a WAV file
// whose SHA-256 is the one in the table: a change of sound, however small,
// shows here. GOLDEN_LAUNCHER (words split at spaces) runs the program under
// another command, such as an emulator that offers fewer instruction sets;
// GOLDEN_SKIP, set where that command is missing, skips the rows with its text.
// The same songs rendered in two passes, as a song too large for memory is,
// give the same file and the same log.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/audio/mix_memory.h"
#include "tests/support/log_lines.h"
#include "tests/support/run_in_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::SourcePath;
using testing::TempDir;

struct GoldenSong {
  std::string song;    // relative to the source tree
  std::string sha256;  // of the whole WAV file, in lower-case hex
};

void PrintTo(const GoldenSong& g, std::ostream* os) { *os << g.song; }

const char kTable[] = "tests/golden/golden.tsv";

// Lines of "song<TAB>sha256"; lines starting with '#' are comments.
std::vector<GoldenSong> ReadTable() {
  std::vector<GoldenSong> rows;
  std::ifstream in(SourcePath(kTable));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    rows.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return rows;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xf];
  }
  return hex;
}

std::vector<std::string> LauncherWords() {
  std::vector<std::string> words;
  const char* launcher = std::getenv("GOLDEN_LAUNCHER");
  std::istringstream in(launcher == nullptr ? "" : launcher);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The one file the run wrote into `dir`.
std::string OnlyFileIn(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  return files.size() == 1 ? files[0] : "";
}

class Golden : public ::testing::TestWithParam<GoldenSong> {};

TEST_P(Golden, RendersToItsTableHash) {
  if (const char* reason = std::getenv("GOLDEN_SKIP")) GTEST_SKIP() << reason;
  const GoldenSong& golden = GetParam();
  TempDir out;
  std::vector<std::string> argv = LauncherWords();
  const std::string program = argv.empty() ? VORLO_BINARY : argv[0];
  argv.push_back(argv.empty() ? "vorlo" : VORLO_BINARY);
  argv.insert(argv.end(), {"-input", SourcePath(golden.song), "-output", out.path()});
  const auto result = testing::RunProgram(program, argv);
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;

  const std::string wav = OnlyFileIn(out.path());
  ASSERT_NE(wav, "") << "expected exactly one file in " << out.path();
  const std::string actual = Sha256Hex(testing::ReadWholeFile(wav));
  if (actual == golden.sha256) return;
  ADD_FAILURE() << golden.song << " no longer renders to the bytes in " << kTable << "\n"
      << "  table:    " << golden.sha256 << "\n"
      << "  rendered: " << actual << "\n"
      << "If the change of sound is intended, re-bless the table and review its diff:\n"
      << "  " << SourcePath("scripts/bless-golden") << " " << VORLO_BINARY;
}

// The run's log lines without their dates and the time taken.
std::vector<std::string> LogWithoutTimes(const std::string& log) {
  std::vector<std::string> lines = testing::LogLines(log, {});
  for (std::string& line : lines) {
    if (line.starts_with("!! ")) line.erase(0, 3);  // the report's later lines carry no date
    if (line.starts_with("Success! ")) line.erase(line.rfind(" in "));
  }
  return lines;
}

class GoldenTwoPass : public ::testing::TestWithParam<GoldenSong> {
 protected:
  void TearDown() override { audio::SetMeasuredMixPathForTests(audio::MixPath::measured); }
};

TEST_P(GoldenTwoPass, RendersToTheBytesAndLogOfTheWholeMix) {
  const GoldenSong& golden = GetParam();
  std::vector<std::string> logs;
  TempDir out;  // one for both, since the log names the file
  for (const audio::MixPath path : {audio::MixPath::whole, audio::MixPath::twoPass}) {
    audio::SetMeasuredMixPathForTests(path);
    const auto result = testing::RunInProcess({"-input", SourcePath(golden.song), "-output", out.path()});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::string wav = OnlyFileIn(out.path());
    ASSERT_NE(wav, "") << "expected exactly one file in " << out.path();
    EXPECT_EQ(Sha256Hex(testing::ReadWholeFile(wav)), golden.sha256)
        << golden.song << (path == audio::MixPath::whole ? " as a whole mix" : " in two passes");
    logs.push_back(result.standardError);
    std::filesystem::remove(wav);
  }
  EXPECT_EQ(LogWithoutTimes(logs[1]), LogWithoutTimes(logs[0]));
}

std::string SongName(const ::testing::TestParamInfo<GoldenSong>& info) {
  std::string name = std::filesystem::path(info.param.song).stem();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Songs, Golden, ::testing::ValuesIn(ReadTable()), SongName);
INSTANTIATE_TEST_SUITE_P(Songs, GoldenTwoPass, ::testing::ValuesIn(ReadTable()), SongName);

// A new example or golden song has no hash until it is blessed; this names it.
TEST(GoldenTable, ListsEveryExampleAndGoldenSong) {
  std::set<std::string> listed;
  for (const GoldenSong& row : ReadTable()) listed.insert(row.song);
  for (const char* dir : {"examples", "tests/golden/songs"}) {
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(dir))) {
      if (entry.path().extension() != ".yaml") continue;
      const std::string song = std::string(dir) + "/" + entry.path().filename().string();
      EXPECT_TRUE(listed.contains(song)) << song << " is missing from " << kTable;
    }
  }
}

}  // namespace
}  // namespace vorlo
