// The mistakes people make most, each with the whole of what vorlo-check
// says of it (the reader's or vorlo's words, then plain words at the line to
// look at) and, in the JSON report, the fix that mends it where one is sure.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cmd/vorlo-check/check_run.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace vorlo::check {
namespace {

using nlohmann::json;
using testing::TempDir;

// One song, the output it draws and its first fix. Two tables share the type: in kMistakes `song`
// is a whole file, in kSpellings it is the pattern's value alone, which the test sets into kTrack.
struct Mistake {
  const char* name;
  const char* song;
  // Compared for equality, so a warning more or less, or a changed line number, fails the case.
  const char* said;  // the whole text output, "FILE" for the song's path
  const char* fix;   // the text of the first fix in the JSON report, null for none
};

void PrintTo(const Mistake& c, std::ostream* os) { *os << c.name; }

constexpr const char* kTrack = "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 0.5\n";

const Mistake kMistakes[] = {
    // Values of the wrong kind, in each shape people write them.
    {"Word", "bpm: fast\n",
     "FILE:1: error: cannot unmarshal !!str `fast` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute: `bpm: 120`\n",
     nullptr},
    {"NumberWithAUnit", "bpm: 120x\n",
     "FILE:1: error: cannot unmarshal !!str `120x` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute: `bpm: 120`\n",
     "120"},
    {"BarsWithTheirUnit", "bpm: 90\nlength: 8 bars\n",
     "FILE:2: error: cannot unmarshal !!str `8 bars` into int\n"
     "FILE:2: note: length is a whole number of bars of four beats: `length: 8`\n",
     "8"},
    {"Percentage", "tracks:\n  - instrument: sine\n    volume: 80%\n",
     "FILE:3: error: cannot unmarshal !!str `80%` into float64\n"
     "FILE:3: note: volume is a number, 0 for silence: `volume: 0.8`\n",
     "0.8"},
    {"WordForANumber", "tracks:\n  - instrument: sine\n    volume: loud\n",
     "FILE:3: error: cannot unmarshal !!str `loud` into float64\n"
     "FILE:3: note: volume is a number, 0 for silence: `volume: 0.5`\n",
     nullptr},
    {"QuotedNumber", "bpm: \"100\"\n",
     "FILE:1: error: cannot unmarshal !!str `100` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute, written without quotes: `bpm: 100`\n",
     "100"},
    {"PanAsAWord", "tracks:\n  - instrument: sine\n    pan: left\n",
     "FILE:3: error: cannot unmarshal !!str `left` into float64\n"
     "FILE:3: note: pan is a number from -1 (left) to 1 (right): `pan: 0`\n",
     nullptr},
    {"ListForAScalar", "bpm: [120]\n",
     "FILE:1: error: cannot unmarshal !!seq into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute, not a list: `bpm: 120`\n",
     nullptr},
    {"MappingForAScalar", "tracks:\n  - instrument: {wave: sine}\n",
     "FILE:2: error: cannot unmarshal !!map into string\n"
     "FILE:2: note: instrument is one of sine, square, saw and triangle, not a mapping: `instrument: sine`\n",
     nullptr},
    {"ScalarForAList", "tracks:\n  - instrument: sine\n    pattern: C4 E4 G4\n",
     "FILE:3: error: cannot unmarshal !!str `C4 E4 G4` into []string\n"
     "FILE:3: note: a pattern is a list of notes, one a beat: `pattern: [C4, E4, G4]`\n",
     "[C4, E4, G4]"},
    {"MappingForTheTrackList", "tracks:\n  instrument: sine\n",
     "FILE:2: error: cannot unmarshal !!map into []schema.Track\n"
     "FILE:2: note: tracks is a list: begin each track with \"- \"\n",
     nullptr},
    {"ChordAsAList", "tracks:\n  - pattern: [[C4, E4]]\n",
     "FILE:2: error: cannot unmarshal !!seq into string\n"
     "FILE:2: note: a pattern entry is one note; write the chord's notes on tracks of their own\n"
     "FILE:2: warning: the track has no instrument: it is silent\n",
     nullptr},
    // Syntax faults, each with the line where the mistake is written.
    {"TabForIndentation", "name: x\ntracks:\n\t- instrument: sine\n",
     "FILE:3: error: found character that cannot start any token\n"
     "FILE:3: note: YAML indents with spaces, never tabs: write spaces in place of the tab on line 3\n",
     nullptr},
    {"MissingColon", "name: x\nbpm 120\nlength: 1\n",
     "FILE:2: error: could not find expected ':'\n"
     "FILE:2: note: a key is followed by a colon and a space before its value, as in `bpm: 120`: look at the key "
     "on line 2\n",
     nullptr},
    {"KeyIndentedOffItsBlock", "bpm: 120\ntracks:\n  - instrument: sine\n   volume: 0.5\n",
     "FILE:2: error: did not find expected '-' indicator\n"
     "FILE:4: note: line 4 does not line up with its block: a key begins where the keys above it begin, and a \"- \" "
     "entry under the key of its list\n",
     nullptr},
    {"KeyIndentedFurther", "bpm: 120\ntracks:\n  - instrument: sine\n     volume: 0.5\n",
     "FILE:4: error: mapping values are not allowed in this context\n"
     "FILE:4: note: a key lines up with the keys above it, and a text that holds \": \" is quoted: look at line 4\n",
     nullptr},
    {"UnclosedBracket", "bpm: 120\ntracks:\n  - pattern: [C4, E4\n  - instrument: saw\n",
     "FILE:2: error: did not find expected ',' or ']'\n"
     "FILE:3: note: the list opened with \"[\" on line 3 is not closed: end it with \"]\", and put a comma between "
     "its entries\n",
     nullptr},
    {"UnclosedQuote", "name: \"Morning\nbpm: 120\nlength: 1\n",
     "FILE:4: error: found unexpected end of stream\n"
     "FILE:1: note: the quoted text opened on line 1 is not closed: end it with the same quotation mark\n",
     nullptr},
    // Faults with no line of their own point where the person can act.
    {"TempoForBpm", "name: x\ntempo: 100\nlength: 1\n",
     "FILE:2: error: invalid tempo: 0 BPM (must be at least 1)\n"
     "FILE:2: note: vorlo reads bpm, not tempo: `bpm: 120`\n"
     "FILE:2: warning: unknown key \"tempo\" in the song is ignored; did you mean \"bpm\"?\n",
     "bpm"},
};

// Notes as musicians write them, in a track that otherwise plays.
const Mistake kSpellings[] = {
    {"SharpSign", "[F\u266F4]",
     "FILE:6: warning: pattern entry \"F\u266F4\" is neither a rest nor a note: it plays 349.28 Hz; vorlo writes "
     "sharps as \"#\", flats as \"b\" and naturals as the letter alone; did you mean \"F#4\"?\n",
     "F#4"},
    {"FlatSign", "[B\u266D3]",
     "FILE:6: warning: pattern entry \"B\u266D3\" is neither a rest nor a note: it plays 246.96 Hz; vorlo writes "
     "sharps as \"#\", flats as \"b\" and naturals as the letter alone; did you mean \"Bb3\"?\n",
     "Bb3"},
    {"NaturalSign", "[E\u266E4]",
     "FILE:6: warning: pattern entry \"E\u266E4\" is neither a rest nor a note: it plays 329.6 Hz; vorlo writes "
     "sharps as \"#\", flats as \"b\" and naturals as the letter alone; did you mean \"E4\"?\n",
     "E4"},
    {"DoubleSharp", "[\"C\U0001D12A4\"]",
     "FILE:6: warning: pattern entry \"C\U0001D12A4\" is neither a rest nor a note: it plays 261.6 Hz; vorlo writes "
     "sharps as \"#\", flats as \"b\" and naturals as the letter alone; did you mean \"D4\"?\n",
     "D4"},
    {"Solfege", "[Sol3]",
     "FILE:6: warning: pattern entry \"Sol3\" is neither a rest nor a note: it plays 440 Hz; vorlo names notes by "
     "letter: Sol is G; did you mean \"G3\"?\n",
     "G3"},
    {"GermanName", "[Fis4]",
     "FILE:6: warning: pattern entry \"Fis4\" is neither a rest nor a note: it plays 349.28 Hz; vorlo names notes "
     "as English does: Fis is F#; did you mean \"F#4\"?\n",
     "F#4"},
    {"ChordName", "[Cmaj]",
     "FILE:6: warning: pattern entry \"Cmaj\" is neither a rest nor a note: it plays 261.6 Hz; a pattern entry is "
     "one note; write the chord's notes on tracks of their own\n",
     nullptr},
    {"TwoNotesInOneEntry", "[C4 E4, G4]",
     "FILE:6: warning: pattern entry \"C4 E4\" is neither a rest nor a note: it plays 261.6 Hz; a pattern entry is "
     "one note; write the chord's notes on tracks of their own\n",
     nullptr},
};

struct Said {
  std::string text;
  json report;
};

// Runs the checker twice on the same file, once for each format, so the text and the fix that a
// case expects come from one song. Both outputs are copied into the result before the directory's
// lifetime ends.
Said Check(const std::string& song) {
  TempDir dir;
  const std::string path = dir.WriteFile("song.yaml", song);
  const testing::Capture text;
  const testing::Capture report;
  const testing::Capture err;
  RunCheck({"vorlo-check", path}, text.stream(), err.stream());
  RunCheck({"vorlo-check", "-format=json", path}, report.stream(), err.stream());
  std::string said = text.Text();
  // The path of a temporary directory cannot be written in a table, so each occurrence becomes
  // FILE, and a line that began with the path and `:1: error:` now begins `FILE:1: error:`. The
  // search goes on from the place just replaced, since what lies before it has been searched.
  for (size_t at = said.find(path); at != std::string::npos; at = said.find(path, at)) said.replace(at, path.size(), "FILE");
  return {said, json::parse(report.Text())["files"][0]};
}

// The first fix among the diagnostics and their notes, in their order.
json FirstFix(const json& diagnostics) {
  // Goes depth first: a diagnostic's own fix, then those of its notes, then the next diagnostic.
  // For a quoted number the error carries no fix and its note does, so the note's is the one
  // found. Null stands for none, both as the final result and between the levels of recursion,
  // where it lets the search go on.
  for (const json& d : diagnostics) {
    if (!d["fix"].is_null()) return d["fix"]["text"];
    if (json fix = FirstFix(d["notes"]); !fix.is_null()) return fix;
  }
  return nullptr;
}

// The song comes apart from the case because a spelling's `song` is a fragment that has to be set
// into a track first.
void ExpectSaid(const Mistake& c, const std::string& song) {
  const Said said = Check(song);
  EXPECT_EQ(said.text, c.said);
  // Both branches are json so that a case without a fix compares with the null FirstFix gives. The
  // pointer is tested first because building a json string from a null pointer is undefined.
  EXPECT_EQ(FirstFix(said.report["diagnostics"]), c.fix == nullptr ? json(nullptr) : json(c.fix));
}

// Each row of kMistakes becomes a test of its own, such as
// Songs/Mistakes.GetPlainWordsAtTheLineToLookAt/Percentage.
class Mistakes : public ::testing::TestWithParam<Mistake> {};
TEST_P(Mistakes, GetPlainWordsAtTheLineToLookAt) { ExpectSaid(GetParam(), GetParam().song); }
INSTANTIATE_TEST_SUITE_P(Songs, Mistakes, ::testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

// A second fixture, because a TEST_P body runs for each table instantiated on its class, and these
// rows need a song built around them where those of kMistakes do not.
class Spellings : public ::testing::TestWithParam<Mistake> {};
TEST_P(Spellings, GetTheNoteAsVorloWritesIt) {
  ExpectSaid(GetParam(), std::string(kTrack) + "    pattern: " + GetParam().song + "\n");
}
// A row's name becomes the end of its test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, Spellings, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlo::check
