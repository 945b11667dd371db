// The command line as a user types it: options, usage text, exit statuses
// and the checks made before the song is loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/log_lines.h"
#include "tests/support/run_in_process.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::LogLines;
using testing::RunInProcess;
using testing::TempDir;

// The whole of standard error when the usage is all there is to say. CommandLine compares it byte
// for byte, so the tabs, the default given for -output and the last newline all count.
const std::string kUsage =
    "Usage of vorlo:\n"
    "  -help\n"
    "    \tShow help message\n"
    "  -input string\n"
    "    \tPath to the YAML file containing the song definition\n"
    "  -output string\n"
    "    \tDirectory to save the generated audio file (default \".\")\n";

// One command line with all it must write. These runs end before a song is looked for: with status
// 0 when the usage is the whole answer, with 2 when a parse error stands above it.
struct OptionCase {
  std::string name;
  std::vector<std::string> args;
  std::string standardError;
  int exitStatus;
};

// GoogleTest finds this overload by the argument's type and shows the case's name in a failure,
// not the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// The error takes one line of its own above the full usage text, as in "bad flag syntax: ---x"
// followed by kUsage.
std::string UsageAfter(const std::string& message) { return message + "\n" + kUsage; }

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, WritesTheUsageOrTheErrorAndExits) {
  const OptionCase& c = GetParam();
  TempDir cwd;
  auto result = RunInProcess(c.args, testing::InDirectory(cwd.path()));
  EXPECT_EQ(result.standardError, c.standardError);
  EXPECT_EQ(result.exitStatus, c.exitStatus);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << "nothing is created before the checks";
}

// Some cases differ by one rule. {"-h", "-bogus"} ends with 0, as -h stops the reading at once,
// while {"-help", "-bogus"} ends with 2, as the words after -help are still read. "-help=t" counts
// as true but "-help=yes" is an error. An unknown option is reported with one hyphen even where
// two were typed: "--Input" becomes -Input. The cases' names become test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        OptionCase{"NoArguments", {}, kUsage, 0},
        OptionCase{"LonePathIsPositional", {"song.yaml"}, kUsage, 0},
        OptionCase{"OptionsAfterAPositionalAreIgnored", {"song.yaml", "-input", "x.yaml"}, kUsage, 0},
        OptionCase{"LoneHyphenEndsOptions", {"-", "-input", "x.yaml"}, kUsage, 0},
        OptionCase{"DoubleHyphenEndsOptions", {"--", "-bogus"}, kUsage, 0},
        OptionCase{"Help", {"-help"}, kUsage, 0},
        OptionCase{"HelpTrueWordT", {"-help=t", "-input", "x.yaml"}, kUsage, 0},
        OptionCase{"HelpTrueWordTRUE", {"--help=TRUE", "-input", "x.yaml"}, kUsage, 0},
        OptionCase{"HelpDoesNotTakeTheNextWord", {"-help", "false", "-input", "x.yaml"}, kUsage, 0},
        OptionCase{"ShortH", {"-h"}, kUsage, 0},
        OptionCase{"ShortHWithValue", {"--h=1"}, kUsage, 0},
        OptionCase{"ShortHStopsAtOnce", {"-h", "-bogus"}, kUsage, 0},
        OptionCase{"EmptyInput", {"-input="}, kUsage, 0},
        OptionCase{"HelpGoesOnParsing", {"-help", "-bogus"}, UsageAfter("flag provided but not defined: -bogus"), 2},
        OptionCase{"UpperCaseH", {"-H"}, UsageAfter("flag provided but not defined: -H"), 2},
        OptionCase{"NamesAreCaseSensitive", {"--Input", "x"}, UsageAfter("flag provided but not defined: -Input"), 2},
        OptionCase{"InputWithoutValue", {"-input"}, UsageAfter("flag needs an argument: -input"), 2},
        OptionCase{"OutputWithoutValue", {"-input=x", "--output"}, UsageAfter("flag needs an argument: -output"), 2},
        OptionCase{"BadBoolean", {"-help=yes"}, UsageAfter("invalid boolean value \"yes\" for -help: parse error"), 2},
        OptionCase{"EmptyBoolean", {"--help="}, UsageAfter("invalid boolean value \"\" for -help: parse error"), 2},
        OptionCase{"ThreeHyphens", {"---x"}, UsageAfter("bad flag syntax: ---x"), 2},
        OptionCase{"EqualsFirst", {"-=x"}, UsageAfter("bad flag syntax: -=x"), 2},
        OptionCase{"ErrorStopsReading", {"-bogus", "-h"}, UsageAfter("flag provided but not defined: -bogus"), 2}),
    [](const auto& info) { return info.param.name; });

// Runs that get past option parsing end at the existence check here, which
// shows which value the input option took.
struct MissingInputCase {
  std::string name;
  std::vector<std::string> args;
  std::string missingPath;
};

void PrintTo(const MissingInputCase& c, std::ostream* os) { *os << c.name; }

class MissingInput : public ::testing::TestWithParam<MissingInputCase> {};

TEST_P(MissingInput, IsAFatalLogEntry) {
  const MissingInputCase& c = GetParam();
  TempDir cwd;
  auto result = RunInProcess(c.args, testing::InDirectory(cwd.path()));
  // Comparing the whole list also shows that nothing is logged before or after this one entry.
  EXPECT_EQ(LogLines(result.standardError),
            std::vector<std::string>{"Input file does not exist: " + c.missingPath});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << "the output directory is made after the check";
}

// The option takes the next word whatever it looks like, so {"-input", "-output"} looks for a file
// called -output. Only the first equals sign divides name from value: "-input=a=b" gives a=b.
// Words from the first positional on are not read as options, which is why the -bogus after "more"
// is no error.
INSTANTIATE_TEST_SUITE_P(
    Options, MissingInput,
    ::testing::Values(MissingInputCase{"OneHyphenSpace", {"-input", "song.yaml", "-output", "out"}, "song.yaml"},
                      MissingInputCase{"TwoHyphensEquals", {"--input=song.yaml"}, "song.yaml"},
                      MissingInputCase{"ValueMayStartWithHyphen", {"-input", "-output"}, "-output"},
                      MissingInputCase{"ValueKeepsEquals", {"-input=a=b"}, "a=b"},
                      MissingInputCase{"LastValueWins", {"-input", "a.yaml", "-input", "b.yaml"}, "b.yaml"},
                      MissingInputCase{"ExtraWordsIgnored", {"-input", "x.yaml", "more", "-bogus"}, "x.yaml"},
                      MissingInputCase{"HelpFalseRuns", {"-help=false", "-input", "x.yaml"}, "x.yaml"},
                      MissingInputCase{"HelpFalseWordFRuns", {"-help=f", "-input", "x.yaml"}, "x.yaml"},
                      MissingInputCase{"DanglingLink", {"-input", "missing/dir/song.yaml"}, "missing/dir/song.yaml"}),
    [](const auto& info) { return info.param.name; });

// Spawned, so that the name is the real argv[0] the program is started with.
TEST(CommandLine, UsageNamesTheProgramAsInvoked) {
  testing::RunOptions options;
  options.argv0 = "./bin/my vorlo";
  auto result = testing::SpawnVorlo({"-h"}, options);
  EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), "Usage of ./bin/my vorlo:");
}

TEST(InputChecks, OutputDirectoryIsMadeBeforeLoadingAndStays) {
  TempDir cwd;
  // A directory passes the existence check but cannot be read as a song, so the run fails after
  // the output directory is made.
  std::filesystem::create_directory(cwd.Join("songdir"));
  auto result = RunInProcess({"-input", "songdir", "-output", "out/nested"}, testing::InDirectory(cwd.path()));
  EXPECT_EQ(LogLines(result.standardError),
            (std::vector<std::string>{"Loading song from: songdir",
                                      "Failed to load song: read songdir: is a directory"}));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(std::filesystem::is_directory(cwd.Join("out/nested")));
}

TEST(InputChecks, OutputThatCannotBeADirectoryStopsBeforeLoading) {
  TempDir cwd;
  // The song has to exist, or the run would end at the existence check.
  cwd.WriteFile("song.yaml", "name: x\n");
  cwd.WriteFile("taken", "");
  // "taken" is a plain file, so for "taken/sub" the error names the parent that is in the way, not
  // the whole path. The last name, 300 characters long, is over the usual limit of 255 bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"taken", "mkdir taken: not a directory"},
      {"taken/sub", "mkdir taken: not a directory"},
      {"", "mkdir : no such file or directory"},
      // The first component that fails is named alone.
      {std::string(300, 'x') + "/out", "mkdir " + std::string(300, 'x') + ": file name too long"},
  };
  for (const auto& [output, error] : cases) {
    auto result = RunInProcess({"-input", "song.yaml", "-output=" + output}, testing::InDirectory(cwd.path()));
    // No "Loading song from" entry comes first, which shows that loading was not begun.
    EXPECT_EQ(LogLines(result.standardError),
              std::vector<std::string>{"Failed to create output directory: " + error})
        << output;
    EXPECT_EQ(result.exitStatus, 1);
  }
}

}  // namespace
}  // namespace vorlo
