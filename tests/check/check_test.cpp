// vorlo-check on songs with known mistakes: the exact diagnostics, one a
// line, and the exit status. Most cases run the checker in-process; a few
// run the built program.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cmd/vorlo-check/check_run.h"
#include "tests/support/capture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo::check {
namespace {

using testing::SourcePath;
using testing::TempDir;

// What a run in this process leaves behind: the status RunCheck returned and the text it wrote to
// each of its two streams. Tests that run the built program get the result of RunProgram instead,
// with fields of other names.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the checker without starting a process. The program's name goes in front as argv[0], so
// callers pass just flags and files, and an empty list stands for a command line with nothing
// after the name. Both captures are new for each call, so a test may call this many times without
// one run's output showing up in the next.
Outcome Check(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"vorlo-check"};
  argv.insert(argv.end(), args.begin(), args.end());
  const testing::Capture out;
  const testing::Capture err;
  const int status = RunCheck(argv, out.stream(), err.stream());
  // The captures are read after RunCheck has returned, so the strings hold the whole run's output.
  return {status, out.Text(), err.Text()};
}

// Every "FILE" in `text` replaced by `path`.
std::string WithPath(std::string text, const std::string& path) {
  // The search goes on behind the inserted path, not at its start. With the path
  // /tmp/FILE/song.yaml put in at 0, the next search begins at 19, past the FILE inside the path
  // itself; starting again at 0 would find that one and replace it without end.
  for (size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at + path.size())) {
    text.replace(at, 4, path);
  }
  return text;
}

// One row of the table below. The members point at string literals, which outlive the tests, so
// rows can be copied freely. The song is a C string and so ends at its first NUL: a row cannot
// hold a song with a NUL byte in it.
struct SongCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* song;
  const char* diagnostics;  // FILE stands for the song's path
  // The status of a run without -strict: 1 for a row whose diagnostics hold an error, 0 for a row
  // with warnings and notes alone or with no diagnostics.
  int status;
};

// GoogleTest finds this through the argument's namespace and uses it to show the parameter.
// Without it the struct would be shown as raw bytes, here mostly pointer values, which differ from
// run to run and say nothing of the case.
void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

// Adjacent literals join into one text, so a diagnostic ends where its \n stands, not at the end
// of a source line. Within a song the errors come first and the warnings after them by line, with
// a note right behind what it explains: TypeFaults gives errors on 1, 5 and 6, then warnings on 3
// and 5. Long values in load errors are cut by bytes: six two-byte letters make 12 bytes, of which
// 7 are kept, three letters and the first byte of the fourth, shown as \xc3. The 10 bytes of
// TerminalTitleInAValue stay whole.
const SongCase kSongs[] = {
    {"TyposOfANewUser",
     "name: Typos\n"
     "bpm: 120\n"
     "length: 1\n"
     "tracks:\n"
     "  - name: lead\n"
     "    instrumnet: sine\n"
     "    volume: 0.5\n"
     "    pattern: [g4, C, H2, Cb4]\n"
     "  - name: bass\n"
     "    Instrument: square\n"
     "    volume: 0.5\n"
     "    pattern: [C2]\n",
     "FILE:5: warning: the track has no instrument: it is silent\n"
     "FILE:6: warning: unknown key \"instrumnet\" in a track is ignored; did you mean \"instrument\"?\n"
     "FILE:8: warning: pattern entry \"g4\" is neither a rest nor a note: it plays 440 Hz; did you mean \"G4\"?\n"
     "FILE:8: warning: pattern entry \"C\" is neither a rest nor a note: it plays 440 Hz; did you mean \"C4\"?\n"
     "FILE:8: warning: pattern entry \"H2\" is neither a rest nor a note: it plays 440 Hz; did you mean \"B2\"?\n"
     "FILE:8: warning: pattern entry \"Cb4\" is neither a rest nor a note: it plays 440 Hz; did you mean \"B3\"?\n"
     "FILE:9: warning: the track has no instrument: it is silent\n"
     "FILE:10: warning: unknown key \"Instrument\" in a track is ignored; did you mean \"instrument\"?\n",
     0},
    {"EntriesThatAreNoRests",
     "bpm: 120\nlength: 2\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern:\n"
     "      - C4\n      -\n      - ~\n      - '-'\n      - C#\n      - null\n",
     "FILE:8: warning: a bare \"-\" is not a rest: it is dropped and the notes after it move a beat "
     "earlier; write \".\" for a rest\n"
     "FILE:9: warning: a null pattern entry is not a rest: it is dropped and the notes after it move a "
     "beat earlier; write \".\" for a rest\n"
     "FILE:10: warning: pattern entry \"-\" is neither a rest nor a note: it plays 440 Hz; write \".\" "
     "for a rest\n"
     "FILE:11: warning: pattern entry \"C#\" is neither a rest nor a note: it plays 261.6 Hz; did you "
     "mean \"C#4\"?\n"
     "FILE:12: warning: a null pattern entry is not a rest: it is dropped and the notes after it move a "
     "beat earlier; write \".\" for a rest\n",
     0},
    {"UnknownKeysAndInstruments",
     "BPM: 120\nbpm: 120\nlength: 1\npattern: [C4]\ntempo: 90\ntracks:\n"
     "  - instrument: sawtooth\n    volume: 1\n    loop: true\n    bpm: 100\n"
     "  - instrument: Sine\n    vol: 1\n    volume: 1\n"
     "  - instrument: piano\n    volume: 1\n",
     "FILE:1: warning: unknown key \"BPM\" in the song is ignored; did you mean \"bpm\"?\n"
     "FILE:4: warning: unknown key \"pattern\" in the song is ignored; it is a key of a track\n"
     "FILE:5: warning: unknown key \"tempo\" in the song is ignored; did you mean \"bpm\"?\n"
     "FILE:7: warning: instrument \"sawtooth\" is not sine, square, saw or triangle: the track is "
     "silent; did you mean \"saw\"?\n"
     "FILE:10: warning: unknown key \"bpm\" in a track is ignored; it is a key of the song\n"
     "FILE:11: warning: instrument \"Sine\" is not sine, square, saw or triangle: the track is silent; "
     "did you mean \"sine\"?\n"
     "FILE:12: warning: unknown key \"vol\" in a track is ignored; did you mean \"volume\"?\n"
     "FILE:14: warning: instrument \"piano\" is not sine, square, saw or triangle: the track is silent\n",
     0},
    // Words from other tools, in the record they belong to and in the other.
    {"MusiciansWords",
     "tempo: 100\nbars: 1\nbpm: 100\nlength: 1\nnotes: [C4]\ntracks:\n"
     "  - wave: sine\n    instrument: sine\n    volume: 1\n    melody: [C4]\n    measures: 2\n"
     "    pattern: [r, 60, rest, 69]\n",
     "FILE:1: warning: unknown key \"tempo\" in the song is ignored; did you mean \"bpm\"?\n"
     "FILE:2: warning: unknown key \"bars\" in the song is ignored; did you mean \"length\"?\n"
     "FILE:5: warning: unknown key \"notes\" in the song is ignored; did you mean \"pattern\" (a key of a "
     "track)?\n"
     "FILE:7: warning: unknown key \"wave\" in a track is ignored; did you mean \"instrument\"?\n"
     "FILE:10: warning: unknown key \"melody\" in a track is ignored; did you mean \"pattern\"?\n"
     "FILE:11: warning: unknown key \"measures\" in a track is ignored; did you mean \"length\" (a key of "
     "the song)?\n"
     "FILE:12: warning: pattern entry \"r\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\".\"?\n"
     "FILE:12: warning: pattern entry \"60\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\"C4\"?\n"
     "FILE:12: warning: pattern entry \"rest\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\".\"?\n"
     "FILE:12: warning: pattern entry \"69\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\"A4\"?\n",
     0},
    {"TracksWhoseNotesNeverSound",
     "bpm: 120\nlength: 1\ntracks:\n"
     "  - instrument: sine\n    volume: 0\n    pattern: [C4]\n"
     "  - instrument: sine\n    pattern: [C4]\n"
     "  - instrument: sine\n    volume: 1\n    pattern: [C4, D4, E4, F4, ., '', G4]\n"
     "  - instrument: sine\n    volume: 1\n    loop: true\n    pattern: [C4, D4, E4, F4, G4]\n"
     "  - instrument: sine\n    volume: 1\n    pattern: [C4, D4, E4, F4, ., .]\n",
     "FILE:5: warning: the track's volume is 0: its notes never sound\n"
     "FILE:7: warning: the track has no volume (0): its notes never sound\n"
     "FILE:11: warning: the pattern is longer than the song's 4 beats: its notes from beat 5 on never "
     "sound\n"
     "FILE:15: warning: the pattern is longer than the song's 4 beats: its notes from beat 5 on never "
     "sound\n",
     0},
    // A negative volume sounds, inverted, and is no mistake to warn of.
    {"NegativeVolume", "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: -0.5\n    pattern: [C4]\n",
     "", 0},
    {"NoFrames", "name: Empty\nbpm: 120\nlength: 0\ntracks:\n  - instrument: sine\n    pattern: [C4]\n",
     "FILE:3: warning: the song renders no frames (0 bars at 120 BPM): its WAV file holds no sound\n", 0},
    {"EmptyFile", "",
     "FILE:1: warning: the song renders no frames (0 bars at 0 BPM): its WAV file holds no sound\n"
     "FILE:1: note: the song has no length: write one, such as `length: 8`\n",
     0},
    // Lines of parts reached through anchors and merge keys are where they
    // are written; what two tracks share is told of once.
    {"AnchorsAndMergeKeys",
     "bpm: 120\nlength: 1\ntracks:\n"
     "  - &lead\n    instrument: sine\n    volume: 1\n    colour: red\n    pattern: &notes [C4, c4]\n"
     "  - <<: *lead\n    pan: 0.5\n"
     "  - instrument: sine\n    volume: 1\n    pattern: *notes\n",
     "FILE:7: warning: unknown key \"colour\" in a track is ignored\n"
     "FILE:8: warning: pattern entry \"c4\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\"C4\"?\n",
     0},
    // Entries alike on one line are told of once, with their count; those
    // on lines of their own keep a warning each.
    {"EntriesAlikeFolded",
     "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n"
     "    pattern: [x, C4, x, x, g4, g4, ~, ~, ~]\n"
     "  - instrument: sine\n    volume: 1\n    pattern:\n      - x\n      - x\n",
     "FILE:6: warning: pattern entry \"x\" is neither a rest nor a note: it plays 440 Hz, and 2 more "
     "entries like it\n"
     "FILE:6: warning: pattern entry \"g4\" is neither a rest nor a note: it plays 440 Hz, and 1 more "
     "entry like it; did you mean \"G4\"?\n"
     "FILE:6: warning: a null pattern entry is not a rest: it is dropped and the notes after it move a "
     "beat earlier, and 2 more entries like it; write \".\" for a rest\n"
     "FILE:6: warning: the pattern is longer than the song's 4 beats: its notes from beat 5 on never "
     "sound\n"
     "FILE:10: warning: pattern entry \"x\" is neither a rest nor a note: it plays 440 Hz\n"
     "FILE:11: warning: pattern entry \"x\" is neither a rest nor a note: it plays 440 Hz\n",
     0},
    // The YAML is read as vorlo reads it: 0170 is 120, yes is true.
    {"ReadAsVorloReadsIt",
     "bpm: 0170\nlength: 1_0\ntracks:\n  - instrument: sine\n    volume: 1\n    loop: yes\n"
     "    pattern: [C4]\n",
     "", 0},
    {"EachRefusalInTheRenderersOrder",
     "bpm: 0\nlength: 2\ntracks:\n"
     "  - instrument: sine\n    volume: .inf\n    pan: 2\n"
     "  - instrument: sine\n    volume: 1\n    pan: -1.5\n"
     "  - instrument: sine\n    volume: .nan\n",
     "FILE:1: error: invalid tempo: 0 BPM (must be at least 1)\n"
     "FILE:6: error: invalid pan on track 1: 2 (must lie within -1..1)\n"
     "FILE:9: error: invalid pan on track 2: -1.5 (must lie within -1..1)\n"
     "FILE:5: error: invalid volume on track 1: +Inf (must be a finite number)\n"
     "FILE:11: error: invalid volume on track 3: NaN (must be a finite number)\n",
     1},
    // A key the song leaves out is looked for where the song has written
    // another word in its place, else at the first line.
    {"MissingTempo", "length: 1\n",
     "FILE:1: error: invalid tempo: 0 BPM (must be at least 1)\n"
     "FILE:1: note: the song has no bpm: write one, such as `bpm: 120`\n",
     1},
    {"TempoForBpm", "name: x\ntempo: 100\nlength: 1\n",
     "FILE:2: error: invalid tempo: 0 BPM (must be at least 1)\n"
     "FILE:2: note: vorlo reads bpm, not tempo: `bpm: 120`\n"
     "FILE:2: warning: unknown key \"tempo\" in the song is ignored; did you mean \"bpm\"?\n",
     1},
    {"BarsForLength", "bpm: 100\nBars: 2\n",
     "FILE:2: warning: unknown key \"Bars\" in the song is ignored; did you mean \"length\"?\n"
     "FILE:2: warning: the song renders no frames (0 bars at 100 BPM): its WAV file holds no sound\n"
     "FILE:2: note: vorlo reads length, not Bars: `length: 8`\n",
     0},
    {"NegativeLength", "bpm: 120\nlength: -2\n",
     "FILE:2: error: invalid length: -2 bars (must not be negative)\n", 1},
    {"SongTooLong", "bpm: 120\nlength: 20000\n",
     "FILE:2: error: song too long: 20000 bars at 120 BPM (a WAV file holds at most 1073741814 "
     "frames)\n",
     1},
    {"RefusalsBesideWarnings",
     "bpm: 120\nlength: 1\ntracks:\n  - instrument: sin\n    volume: 1\n    pan: 9\n",
     "FILE:6: error: invalid pan on track 1: 9 (must lie within -1..1)\n"
     "FILE:4: warning: instrument \"sin\" is not sine, square, saw or triangle: the track is silent; "
     "did you mean \"sine\"?\n",
     1},
    // Each line of a fault list is a diagnostic of its own, with a note where
    // the fix is plain; the rest of the song is still read for warnings.
    {"TypeFaults",
     "bpm: '120'\nlength: 2\nBPM: 3\ntracks:\n  - pan: x\n    loop: 1\n",
     "FILE:1: error: cannot unmarshal !!str `120` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute, written without quotes: `bpm: 120`\n"
     "FILE:5: error: cannot unmarshal !!str `x` into float64\n"
     "FILE:5: note: pan is a number from -1 (left) to 1 (right): `pan: 0`\n"
     "FILE:6: error: cannot unmarshal !!int `1` into bool\n"
     "FILE:6: note: loop is true or false: `loop: true`\n"
     "FILE:3: warning: unknown key \"BPM\" in the song is ignored; did you mean \"bpm\"?\n"
     "FILE:5: warning: the track has no instrument: it is silent\n",
     1},
    {"NotesOnHowToWriteAValue",
     "bpm: 120\nvolume: \"0.5\"\nlength: fast\ntracks:\n  - instrument: sine\n    loop: 'true'\n"
     "    pattern: \"C4, E4,G4   .\"\n  - instrument: saw\n    pattern: ''\n    volume: [1]\n"
     "  - instrument: square\n    pattern: {C4: 1}\n",
     "FILE:2: error: cannot unmarshal !!str `0.5` into float64\n"
     "FILE:2: note: volume is a number, 0 for silence, written without quotes: `volume: 0.5`\n"
     "FILE:3: error: cannot unmarshal !!str `fast` into int\n"
     "FILE:3: note: length is a whole number of bars of four beats: `length: 8`\n"
     "FILE:6: error: cannot unmarshal !!str `true` into bool\n"
     "FILE:6: note: loop is true or false, written without quotes: `loop: true`\n"
     "FILE:7: error: cannot unmarshal !!str `C4, E4,...` into []string\n"
     "FILE:7: note: a pattern is a list of notes, one a beat: `pattern: [C4, E4, G4, .]`\n"
     "FILE:9: error: cannot unmarshal !!str `` into []string\n"
     "FILE:9: note: a pattern is a list of notes, one a beat: `pattern: [C4, E4, G4, .]`\n"
     "FILE:10: error: cannot unmarshal !!seq into float64\n"
     "FILE:10: note: volume is a number, 0 for silence, not a list: `volume: 0.5`\n"
     "FILE:12: error: cannot unmarshal !!map into []string\n"
     "FILE:12: note: a pattern is a list of notes, one a beat: `pattern: [C4, E4, G4, .]`\n",
     1},
    // A tag is not quoting: a value under one gets no note on quotes.
    {"TaggedValuesGetNoNoteOnQuotes",
     "bpm: 120\nvolume: !n 0.5\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n    loop: !flag true\n"
     "    pattern: [C4]\n",
     "FILE:2: error: cannot unmarshal !n `0.5` into float64\n"
     "FILE:2: note: volume is a number, 0 for silence: `volume: 0.5`\n"
     "FILE:7: error: cannot unmarshal !flag `true` into bool\n"
     "FILE:7: note: loop is true or false: `loop: true`\n",
     1},
    {"TracksWrittenAsAMapping", "bpm: 120\nlength: 1\ntracks:\n  instrument: sine\n  pattern: [C4]\n",
     "FILE:4: error: cannot unmarshal !!map into []schema.Track\n"
     "FILE:4: note: tracks is a list: begin each track with \"- \"\n",
     1},
    // A fault that stops vorlo's load is its one error, and the checker reads
    // on past it; the fault lines it discards give no notes.
    {"ReadsPastABadMerge",
     "bpm: '120'\ntracks:\n  - instrument: sinus\n    <<: 5\n    pattern: [c4]\n  - colour: red\n",
     "FILE: error: map merge requires map or sequence of maps as the value\n"
     "FILE:3: warning: instrument \"sinus\" is not sine, square, saw or triangle: the track is silent\n"
     "FILE:5: warning: pattern entry \"c4\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\"C4\"?\n"
     "FILE:6: warning: unknown key \"colour\" in a track is ignored\n"
     "FILE:6: warning: the track has no instrument: it is silent\n",
     1},
    {"ReadsPastATagThatDoesNotFit",
     "bpm: !!int abc\nBpm: 1\ntracks:\n  - instrument: !!float sine\n    pattern: [!!binary '%', H2]\n",
     "FILE: error: cannot decode !!str `abc` as a !!int\n"
     "FILE:2: warning: unknown key \"Bpm\" in the song is ignored; did you mean \"bpm\"?\n"
     "FILE:5: warning: pattern entry \"%\" is neither a rest nor a note: it plays 440 Hz\n"
     "FILE:5: warning: pattern entry \"H2\" is neither a rest nor a note: it plays 440 Hz; did you mean "
     "\"B2\"?\n",
     1},
    {"ReadsPastAnAnchorThatHoldsItself",
     "bpm: 120\ntracks: &all\n  - instrument: sine\n    colour: red\n  - *all\n",
     "FILE: error: anchor 'all' value contains itself\n"
     "FILE:4: warning: unknown key \"colour\" in a track is ignored\n",
     1},
    {"RepeatedKey", "bpm: 120\nlength: 1\nbpm: 90\n",
     "FILE:3: error: mapping key \"bpm\" already defined at line 1\n", 1},
    {"SyntaxFaultWithALine", "name: x\nbpm: 120\n- C4\n",
     "FILE:2: error: did not find expected key\n"
     "FILE:3: note: line 3 does not line up with its block: a key begins where the keys above it begin, and a "
     "\"- \" entry under the key of its list\n",
     1},
    {"SyntaxFaultOnTheFirstLine", "name: a: b\n",
     "FILE: error: mapping values are not allowed in this context\n"
     "FILE:1: note: a key lines up with the keys above it, and a text that holds \": \" is quoted: look at line 1\n",
     1},
    {"FaultThatStopsTheLoad", "pattern: *p\n", "FILE: error: unknown anchor 'p' referenced\n", 1},
    // The song's text in a load fault is escaped as a quoted text is: a
    // terminal's control sequence or a line break in a value or a tag never
    // reaches the output, so one diagnostic stays one line.
    {"TerminalTitleInAValue", "bpm: \"\\e]2;pwned\\a\"\n",
     "FILE:1: error: cannot unmarshal !!str `\\x1b]2;pwned\\a` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute: `bpm: 120`\n",
     1},
    {"ForgedLineInATag", "bpm: !x%0Aother.yaml:1:%20error:%20forged%20diagnostic%1B 1\n",
     "FILE:1: error: cannot unmarshal !x\\nother.yaml:1: error: forged diagnostic\\x1b `1` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute: `bpm: 1`\n",
     1},
    {"QuotationMarksAndBackslashes", "bpm: 'a\"\\b'\n",
     "FILE:1: error: cannot unmarshal !!str `a\\\"\\\\b` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute: `bpm: 120`\n",
     1},
    {"ValueThatDoesNotFitItsTag", "bpm: !!int \"\\n\"\n", "FILE: error: cannot decode !!str `\\n` as a !!int\n", 1},
    {"ListNoteOfAValueWithAControlSequence",
     "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern: \"C4 \\e]2;x\\a\"\n",
     "FILE:6: error: cannot unmarshal !!str `C4 \\x1b]2;x\\a` into []string\n"
     "FILE:6: note: a pattern is a list of notes, one a beat: `pattern: [C4, \\x1b]2;x\\a]`\n",
     1},
    {"ValueCutInsideACharacter", "bpm: \"\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\"\n",
     "FILE:1: error: cannot unmarshal !!str `\xC3\xA9\xC3\xA9\xC3\xA9\\xc3...` into int\n"
     "FILE:1: note: bpm is a whole number of beats a minute: `bpm: 120`\n",
     1},
};

// Holds no state of its own; what a case needs comes from GetParam, and the test body makes its
// own directory.
class SongDiagnostics : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongDiagnostics, AreExactlyThese) {
  const SongCase& c = GetParam();
  TempDir dir;
  // The directory's path is not known until the test runs, which is why the table writes FILE and
  // WithPath fills it in below. The empty song of EmptyFile is written too, as a file of no bytes.
  const std::string path = dir.WriteFile("song.yaml", c.song);
  // No flag is passed, so warnings alone leave the status at 0; strictness is tested further down.
  const Outcome outcome = Check({path});
  // The whole output is compared, so a line too many, a line missing or two lines in another order
  // fails the case just as a changed word does.
  EXPECT_EQ(outcome.out, WithPath(c.diagnostics, path));
  // Errors in a song belong to the report on the output stream. The error stream is for faults of
  // the run itself, such as a bad flag or a report that cannot be written.
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, c.status);
}

// The generator turns a row's name into the test's, as in
// Songs/SongDiagnostics.AreExactlyThese/TypeFaults, so a single song can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Songs, SongDiagnostics, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<SongCase>& info) { return info.param.name; });

// The run shown in docs/checking-songs.md is the checker's real output for
// the song shown above it.
TEST(CheckRun, GivesTheDocumentedRun) {
  const std::string page = testing::ReadWholeFile(SourcePath("docs/checking-songs.md"));
  // The prompt and the line break are part of what is searched for, so a mention of the command in
  // running text is not taken for the run.
  const std::string command = "$ vorlo-check first-try.yaml\n";
  const size_t run = page.find(command);
  // The offsets below are counted from this one, so the test must stop here if the page has no
  // such run; the same goes for the song's fence.
  ASSERT_NE(run, std::string::npos);
  // Searching backwards from the run finds the nearest YAML block above it, so other YAML blocks
  // earlier on the page do no harm. A YAML block put between the song and its run would be taken
  // for the song.
  const size_t song = page.rfind("```yaml\n", run);
  ASSERT_NE(song, std::string::npos);
  // The 8 is the length of the opening fence with its line break: three backquotes, yaml and \n.
  // The song's text lies between there and the closing fence.
  const size_t songEnd = page.find("```\n", song + 8);
  const size_t output = run + command.size();
  TempDir dir;
  dir.WriteFile("first-try.yaml", page.substr(song + 8, songEnd - song - 8));
  std::vector<std::string> argv{"vorlo-check", "first-try.yaml"};
  // The program runs inside the directory and gets the bare file name, because diagnostics repeat
  // the name as given and the page shows the short one.
  const auto result = testing::RunProgram(VORLO_CHECK_BINARY, argv, testing::InDirectory(dir.path()));
  // The expected text starts right behind the command's line and ends before the fence that closes
  // its block, so the page must show the output in full, with nothing added or left out.
  EXPECT_EQ(result.standardOutput, page.substr(output, page.find("```\n", output) - output));
  // Without -strict a status of 1 takes an error, so the documented song must keep at least one
  // mistake that vorlo refuses, not just warnings.
  EXPECT_EQ(result.exitStatus, 1);
}

// The examples go into one run together, so this also demands that no two of them write the same
// WAV file: that warning would show up in the output. An example added later must have a name of
// its own.
TEST(CheckRun, FindsNothingInTheExamples) {
  std::vector<std::string> examples;
  // The iterator gives the files in no set order and does not enter subdirectories. The order does
  // not matter here, since the expected output is empty.
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("examples"))) {
    if (entry.path().extension() == ".yaml") examples.push_back(entry.path().string());
  }
  // Guards against a pass with little or nothing checked, should the examples move or lose their
  // extension. Adding examples needs no change here; going below nine does.
  ASSERT_GE(examples.size(), 9u);
  const Outcome outcome = Check(examples);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.status, 0);
}

// vorlo names the WAV file after the song, so in a loop over songs of one
// name each run replaces the file of the one before.
TEST(CheckRun, WarnsOfSongsThatWriteTheSameFile) {
  TempDir dir;
  // Has no name, so each song below can put its own in front or do without one. The lines of these
  // two keys shift with what stands before them.
  const std::string tune = "bpm: 120\nlength: 1\n";
  // The name needs its quotes, since a colon and a space in plain YAML text would start a mapping.
  // In the file name the colon and the slash each become a dash, which gives Tune- 1-2.wav.
  const std::string first = dir.WriteFile("first.yaml", "name: 'Tune: 1/2'\n" + tune);
  const std::string second =
      dir.WriteFile("second.yaml", "Bpm: 1\nname: Tune- 1-2\n" + tune + "colour: red\n");
  // This song and the faulty one carry the same name too, but get an error each and no same-file
  // warning: a song that vorlo does not render replaces no file.
  const std::string refused = dir.WriteFile("refused.yaml", "name: Tune- 1-2\nbpm: 0\nlength: 1\n");
  const std::string faulty = dir.WriteFile("faulty.yaml", "name: Tune- 1-2\nbpm: x\n");
  // Without a name the file is just .wav, so two unnamed songs clash as well. There is no line to
  // point at, and the expected warning gives the two paths without line numbers.
  const std::string unnamed = dir.WriteFile("unnamed.yaml", tune);
  const std::string alsoUnnamed = dir.WriteFile("also-unnamed.yaml", tune);
  // Differs from Tune- 1-2 by its missing dashes alone, and so gets no warning: the comparison is
  // of the file names themselves.
  const std::string other = dir.WriteFile("other.yaml", "name: Tune 1 2\n" + tune);
  const std::vector<std::string> files{first, second, refused, faulty, unnamed, alsoUnnamed, other};
  // The warning falls on the later of two songs and points back to the earlier one, so the order
  // of the files list decides which lines are expected here.
  const std::string expected =
      second + ":1: warning: unknown key \"Bpm\" in the song is ignored; did you mean \"bpm\"?\n" +
      second + ":2: warning: writes the same file as " + first + ":1 (Tune- 1-2.wav)\n" +
      second + ":5: warning: unknown key \"colour\" in the song is ignored\n" +
      refused + ":2: error: invalid tempo: 0 BPM (must be at least 1)\n" +
      faulty + ":2: error: cannot unmarshal !!str `x` into int\n" + faulty +
      ":2: note: bpm is a whole number of beats a minute: `bpm: 120`\n" +
      alsoUnnamed + ": warning: writes the same file as " + unnamed + " (.wav)\n";
  const Outcome outcome = Check(files);
  EXPECT_EQ(outcome.out, expected);
  // The status comes from the refused and the faulty song. The calls below leave those two out to
  // show what the same-file warning does by itself.
  EXPECT_EQ(outcome.status, 1);

  // A clash is a warning, so it leaves the status at 0 here and makes it 1 under -strict in the
  // last call. The strict call in between has two names that do not clash and stays at 0.
  EXPECT_EQ(Check({first, second, other}).status, 0);
  EXPECT_EQ(Check({"-strict", first, other}).status, 0);
  EXPECT_EQ(Check({"-strict", unnamed, alsoUnnamed}).status, 1);
}

TEST(CheckRun, ChecksSeveralFilesInTheirOrder) {
  TempDir dir;
  const std::string warned = dir.WriteFile("warned.yaml", "bpm: 120\nlength: 1\nBpm: 1\n");
  // This song adds no line to the expected output, which shows that a file without findings is
  // passed over in silence.
  const std::string clean = SourcePath("examples/song.yaml");
  const std::string faulty = dir.WriteFile("faulty.yaml", "bpm: x\n");
  const std::string missing = dir.Join("missing.yaml");
  // The faulty song, the file that is not there and the directory each give an error, yet the run
  // goes on to the end: one bad file must not hide what is wrong with those after it.
  const Outcome outcome = Check({warned, clean, faulty, missing, dir.path()});
  EXPECT_EQ(outcome.out,
            warned + ":3: warning: unknown key \"Bpm\" in the song is ignored; did you mean \"bpm\"?\n" +
                faulty + ":1: error: cannot unmarshal !!str `x` into int\n" + faulty +
                ":1: note: bpm is a whole number of beats a minute: `bpm: 120`\n" + missing +
                ": error: open " + missing + ": no such file or directory\n" + dir.path() +
                ": error: read " + dir.path() + ": is a directory\n");
  EXPECT_EQ(outcome.status, 1);
}

// A file name is escaped wherever it is shown, so that a line break in it
// cannot start a diagnostic of its own.
TEST(CheckRun, EscapesFileNames) {
  TempDir dir;
  // A line break is allowed in a POSIX file name, so this file really exists and is read. The song
  // shares its name with the next one, which makes the path appear in two places: at the head of
  // its own diagnostic and inside the other song's warning.
  const std::string warned = dir.WriteFile("new\nline.yaml", "name: Tune\nbpm: 120\nlength: 1\nBpm: 1\n");
  const std::string again = dir.WriteFile("again.yaml", "name: Tune\nbpm: 120\nlength: 1\n");
  // This file is not written, so that its name turns up in an error about opening it. The name
  // looks like a diagnostic and holds an escape character; the hexadecimal escape ends at the dot,
  // which is no hex digit.
  const std::string missing = dir.Join("other.yaml:1: error: forged\x1b.yaml");
  const Outcome outcome = Check({warned, again, missing});
  // The doubled backslashes stand for the two characters \n and the four characters \x1b that the
  // checker prints. The directory's own path is put in as it is, so it must hold nothing that gets
  // escaped.
  EXPECT_EQ(outcome.out,
            dir.path() + "/new\\nline.yaml:4: warning: unknown key \"Bpm\" in the song is ignored; did you "
                         "mean \"bpm\"?\n" +
                again + ":1: warning: writes the same file as " + dir.path() + "/new\\nline.yaml:1 (Tune.wav)\n" +
                dir.path() + "/other.yaml:1: error: forged\\x1b.yaml: error: open " + dir.path() +
                "/other.yaml:1: error: forged\\x1b.yaml: no such file or directory\n");
  EXPECT_EQ(outcome.status, 1);
}

TEST(CheckRun, FailsOnWarningsOnlyWhenStrict) {
  TempDir dir;
  const std::string path = dir.WriteFile("song.yaml", "bpm: 120\nlength: 1\nBPM: 1\n");
  const std::string warning =
      path + ":3: warning: unknown key \"BPM\" in the song is ignored; did you mean \"bpm\"?\n";
  // The three runs differ in the flag alone and must print the same warning; strictness changes
  // the status, not the report. They also cover one dash, two dashes and a flag that is turned off
  // with =false.
  for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{path}, 0}, {{"--strict", path}, 1}, {{"-strict=false", path}, 0}}) {
    const Outcome outcome = Check(args);
    EXPECT_EQ(outcome.out, warning);
    // The first argument is shown on failure, which tells the three runs apart: the flag where
    // there is one, else the path.
    EXPECT_EQ(outcome.status, status) << args[0];
  }
  // With nothing to report, -strict must not fail by itself.
  EXPECT_EQ(Check({"--strict", SourcePath("examples/song.yaml")}).status, 0);
}

TEST(CheckRun, RefusesABadCommandLine) {
  struct BadLine {
    std::vector<std::string> args;
    std::string message;
  };
  // The first row has no arguments at all and the second has a flag but no file; both get the same
  // message. An unknown flag is named with one dash even when it was written with two.
  for (const BadLine& bad : std::vector<BadLine>{{{}, "no song file named"},
                                                 {{"--strict"}, "no song file named"},
                                                 {{"--bogus", "song.yaml"}, "flag provided but not defined: -bogus"},
                                                 {{"-strict=maybe", "song.yaml"},
                                                  "invalid boolean value \"maybe\" for -strict: parse error"}}) {
    const Outcome outcome = Check(bad.args);
    // Status 2 keeps a wrong command line apart from a song with errors, which gives 1. No
    // song.yaml is written for these rows, so a checker that went on to open it would put an error
    // on the output and fail the next check.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // The beginning alone is compared: the message, then the usage line. What the usage says of
    // the flags below that can change without touching this test.
    EXPECT_TRUE(outcome.err.starts_with(bad.message + "\nUsage: vorlo-check [-strict] [-format=text|json] FILE...\n"))
        << outcome.err;
  }
}

TEST(CheckRun, PrintsItsUsageOnRequest) {
  for (const std::string_view help : {"--help", "-h", "-help"}) {
    // The file does not exist, so an attempt to open it would give an error and status 1. Help
    // must win over the files named beside it.
    const Outcome outcome = Check({std::string(help), "never-read.yaml"});
    EXPECT_EQ(outcome.status, 0);
    // Usage that was asked for goes to the output with status 0. After a bad command line the same
    // text goes to the error stream with status 2.
    EXPECT_TRUE(outcome.out.starts_with("Usage: vorlo-check [-strict] [-format=text|json] FILE...\n")) << outcome.out;
    EXPECT_NE(outcome.out.find("  -strict\n    \tFail on warnings too\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
  }
}

// The installed program: its streams and statuses as a CI job sees them.
TEST(CheckProgram, ReportsOnStandardOutputAndFailsOnErrors) {
  TempDir dir;
  dir.WriteFile("a.yaml", "bpm: 120\nlength: 1\ntracks:\n  - instrument: triangel\n    volume: 1\n");
  dir.WriteFile("b.yaml", "bpm: 120\nlength: -1\n");
  // Runs the built program inside the directory, so files are named relative to it and the
  // expected diagnostics need no path in front. Each call gives a full argv, as RunProgram expects
  // the program's name first.
  const auto run = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv{"vorlo-check"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::RunProgram(VORLO_CHECK_BINARY, argv, testing::InDirectory(dir.path()));
  };
  const std::string warning =
      "a.yaml:4: warning: instrument \"triangel\" is not sine, square, saw or triangle: the track is "
      "silent; did you mean \"triangle\"?\n";

  // The name triangel is a warning and no error, so the program ends with 0 and a script that
  // calls it goes on.
  auto result = run({"a.yaml"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, warning);
  EXPECT_EQ(result.standardError, "");

  // The warning of the first file and the error of the second must both be in the output, in the
  // order of the arguments.
  result = run({"-strict", "a.yaml", "b.yaml"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput,
            warning + "b.yaml:2: error: invalid length: -1 bars (must not be negative)\n");

  result = run({"-help"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.standardOutput.starts_with("Usage: vorlo-check [-strict] [-format=text|json] FILE...\n"))
      << result.standardOutput;

  // The message must reach the process's real error stream and leave the output empty, so that a
  // job which reads the report does not take it for a diagnostic.
  result = run({"-x"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_TRUE(result.standardError.starts_with("flag provided but not defined: -x\n"));
}

// The checker's memory follows the song's, not its warnings': a song that
// vorlo renders under a cap is checked under the same cap, though each of
// its 3 million entries is unreadable.
TEST(CheckProgram, ChecksWithinTheMemoryVorloRendersIn) {
  // The test caps address space, not memory in use, so it makes sense only in builds that do not
  // reserve far more than they use.
  if (!VORLO_MEMORY_LIMITS) {
    GTEST_SKIP() << "a sanitized build reserves terabytes of address space";
  }
  TempDir dir;
  std::string song = "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern: [x";
  // Counting from 1 takes in the x that the song text above already ends with. That makes 3000000
  // entries, which the checker folds into one line as the first entry and 2999999 more like it.
  for (int i = 1; i < 3000000; ++i) song += ",x";
  dir.WriteFile("many.yaml", song + "]\n");
  // prlimit sets the limit on itself and then becomes the given program, which keeps the limit.
  // The -- ends prlimit's own options, so flags such as -input go to the program. The limit is
  // 600000 KiB, or 614400000 bytes, which still fits an int.
  const auto capped = [&](const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"prlimit", "--as=" + std::to_string(600000 << 10), "--", program};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::RunProgram("/usr/bin/prlimit", argv, testing::InDirectory(dir.path()));
  };

  // The renderer comes first and must succeed: if vorlo itself did not fit under the cap, the
  // checker's run would prove nothing about the two needing alike. The test stops here in that
  // case.
  ASSERT_EQ(capped(VORLO_BINARY, {"-input", "many.yaml", "-output", "out"}).exitStatus, 0);
  const auto result = capped(VORLO_CHECK_BINARY, {"many.yaml"});
  // A failure shows the first 200 bytes alone, since a report that is not folded would run to
  // millions of lines.
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput.substr(0, 200);
  // Two lines for the whole song: the alike entries folded into one, and the pattern running past
  // the 4 beats of its single bar.
  EXPECT_EQ(result.standardOutput,
            "many.yaml:6: warning: pattern entry \"x\" is neither a rest nor a note: it plays 440 Hz, and "
            "2999999 more entries like it\n"
            "many.yaml:6: warning: the pattern is longer than the song's 4 beats: its notes from beat 5 on "
            "never sound\n");
}

// Under any address-space limit a run either says what it says without one
// or ends with status 1 and "not enough memory", never by a signal: in both
// formats, for a wide song and for a song whose WAV file name (made for the
// same-file warning) is 20 MB.
TEST(CheckProgram, EndsWithNotEnoughMemoryUnderAnyLimit) {
  if (!VORLO_MEMORY_LIMITS) {
    GTEST_SKIP() << "a sanitized build reserves terabytes of address space";
  }
  TempDir dir;
  std::string wide = "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern: [x";
  for (int i = 1; i < 300000; ++i) wide += ",x";
  dir.WriteFile("wide.yaml", wide + "]\n");
  // 20 << 20 is 20971520 letters, so the WAV file's name is as long and has to be built to compare
  // it with that of another song.
  dir.WriteFile("named.yaml", "name: " + std::string(20 << 20, 'n') + "\nbpm: 120\nlength: 1\n");
  // The limit is a long because the largest one used, 4 << 20 KiB, comes to 4294967296 bytes after
  // the shift, which is more than 32 bits can hold.
  const auto run = [&](const std::vector<std::string>& args, long limitKiB) {
    std::vector<std::string> argv{"prlimit", "--as=" + std::to_string(limitKiB << 10), "--", VORLO_CHECK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::RunProgram("/usr/bin/prlimit", argv, testing::InDirectory(dir.path()));
  };
  for (const char* format : {"-format=text", "-format=json"}) {
    // The named song is given twice in one run, so that the second reading clashes with the first
    // and the warning has to carry the huge name.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{"wide.yaml"}, {"named.yaml", "named.yaml"}}) {
      std::vector<std::string> args{format};
      args.insert(args.end(), files.begin(), files.end());
      // The run to compare with: 4 GiB stands in for no limit. It must succeed, or there would be
      // no full report to hold the capped runs against.
      const auto free = run(args, 4 << 20);
      ASSERT_EQ(free.exitStatus, 0) << format << " " << files[0];
      // The steps run from tight to roomy so that memory gives out at different points of the
      // work. Which of them succeed is left open, as that depends on the machine and its
      // libraries; what is fixed is how a run may end.
      for (const long limitKiB : {30000L, 60000L, 82000L, 100000L, 150000L}) {
        const auto capped = run(args, limitKiB);
        // Names the format, the song and the limit in the message of a failed check, which would
        // otherwise look alike for all the combinations.
        SCOPED_TRACE(std::string(format) + " " + files[0] + " under " + std::to_string(limitKiB) + " KiB");
        if (capped.exitStatus == 0) {
          // Compared with == inside EXPECT_TRUE, so that a mismatch does not print both reports;
          // with the 20 MB name they would swamp the log. A run that ends with 0 must have said
          // everything, so a report cut short may not pass for success.
          EXPECT_TRUE(capped.standardOutput == free.standardOutput);
          continue;
        }
        // A death by a signal shows up as -1 and fails here.
        EXPECT_EQ(capped.exitStatus, 1);
        // A file's error, or the run's word once the report is cut short.
        const bool fileSaysSo = capped.standardOutput.find("not enough memory") != std::string::npos;
        // The message starts with the name the program was called by. Through prlimit that is its
        // full path, not the plain vorlo-check that other tests pass as argv[0].
        const bool runSaysSo = capped.standardError == VORLO_CHECK_BINARY + std::string(": not enough memory\n");
        EXPECT_TRUE(fileSaysSo || runSaysSo) << capped.standardError;
      }
    }
  }
}

// --- A report that cannot be written -----------------------------------------------

// 20000 unknown keys: a report of over 1 MB, more than a pipe or a 64 KiB
// file-size limit takes.
std::string SongOfManyWarnings() {
  std::string song = "bpm: 120\nlength: 1\n";
  for (int i = 0; i < 20000; ++i) song += "key" + std::to_string(i) + ": 1\n";
  return song;
}

// One way for the report's output to fail, with the words the checker must give for it.
struct UnwrittenCase {
  const char* name;
  // A plain function pointer, so the lambdas below can capture nothing: what they need, such as a
  // file's path, has to be written inside them.
  void (*standardOutput)();  // runs in the child before the checker starts
  // The system's text for the error, in lower case, as it follows the colon in the checker's
  // message.
  const char* reason;
};

// Shows the case by its name rather than as the raw bytes of three pointers.
void PrintTo(const UnwrittenCase& c, std::ostream* os) { *os << c.name; }

class UnwrittenReport : public ::testing::TestWithParam<UnwrittenCase> {};

TEST_P(UnwrittenReport, EndsWithStatusOneAndSaysWhy) {
  const UnwrittenCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("many.yaml", SongOfManyWarnings());
  testing::RunOptions options = testing::InDirectory(dir.path());
  // Replaces the child's standard output just before the checker starts, so the test's own output
  // is left alone.
  options.beforeExec = c.standardOutput;
  const auto result =
      testing::RunProgram(VORLO_CHECK_BINARY, {"vorlo-check", "many.yaml", "many.yaml"}, options);
  EXPECT_EQ(result.exitStatus, 1);  // -1 for a death by a signal
  // The error stream must hold exactly this one line: the failure is told once, not again for the
  // second file.
  EXPECT_EQ(result.standardError, "vorlo-check: cannot write the report: " + std::string(c.reason) + "\n");
}

// The four outputs fail with different errors: a full device, no descriptor at all, a pipe nobody
// reads and a file at its size limit. Where a descriptor is opened with O_CLOEXEC, the copy that
// dup2 makes on standard output does not carry that flag, so it stays open when the checker
// starts.
INSTANTIATE_TEST_SUITE_P(
    Outputs, UnwrittenReport,
    ::testing::Values(
        UnwrittenCase{"FullDisc",
                      [] { ::dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO); },
                      "no space left on device"},
        UnwrittenCase{"Closed", [] { ::close(STDOUT_FILENO); }, "bad file descriptor"},
        UnwrittenCase{"PipeWithoutAReader",
                      [] {
                        // The pipe is made in the child, so closing ends[0] leaves it without a
                        // reader and the first write fails. Such a write also raises SIGPIPE,
                        // which kills a process by default; the expected status of 1 demands that
                        // the checker outlive it.
                        int ends[2];
                        // Without a pipe the case cannot be set up. The status 125 differs from
                        // the 1 the test expects, so this fails instead of passing by chance, and
                        // _exit leaves without running the exit handlers copied from the test
                        // process.
                        if (::pipe(ends) != 0) ::_exit(125);
                        ::close(ends[0]);
                        ::dup2(ends[1], STDOUT_FILENO);
                      },
                      "broken pipe"},
        UnwrittenCase{"FileSizeLimit",
                      [] {
                        // 64 << 10 is 65536 bytes, far less than the report, and the limit stays
                        // in force after exec. A write past it raises SIGXFSZ, which ends a
                        // process by default, so here too the checker has to get by the signal to
                        // say why it failed.
                        const rlimit limit{64 << 10, 64 << 10};
                        ::setrlimit(RLIMIT_FSIZE, &limit);
                        ::dup2(::open("report.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
                               STDOUT_FILENO);
                      },
                      "file too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that stops early, as in a CI job with pipefail: the checker stops
// too, with status 1, not by SIGPIPE.
TEST(CheckProgram, StopsWithStatusOneWhenItsReaderStopsEarly) {
  TempDir dir;
  dir.WriteFile("many.yaml", SongOfManyWarnings());
  // In bash the argument after the script becomes $0, which hands over the program's path without
  // quoting it into the script. With pipefail the pipeline takes the status of its last failing
  // part; head ends with 0, so a status of 1 is the checker's. A checker killed by SIGPIPE would
  // give 128 + 13 = 141.
  const auto result = testing::RunProgram(
      "/bin/bash", {"bash", "-o", "pipefail", "-c", "\"$0\" many.yaml | head -n 1", VORLO_CHECK_BINARY},
      testing::InDirectory(dir.path()));
  EXPECT_EQ(result.exitStatus, 1);
  // head passes on a single line and quits. The report is larger than a pipe holds, so the checker
  // cannot finish writing before its reader is gone.
  EXPECT_EQ(result.standardOutput, "many.yaml:3: warning: unknown key \"key0\" in the song is ignored\n");
  // Only the end is compared, because the message begins with the program's path as the shell
  // called it.
  EXPECT_TRUE(result.standardError.ends_with(": cannot write the report: broken pipe\n")) << result.standardError;
}

}  // namespace
}  // namespace vorlo::check
