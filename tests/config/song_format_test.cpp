/*
 * Pins down how a song document becomes a schema::Song and how its faults are worded. Documents
 * that should load go through MustDecode and the others through ErrorOf, so a check looks either
 * at decoded fields or at the full error text. Rules about a single value are rows of one table,
 * where a line of YAML is paired with a check or a fault. The plain tests around it cover a whole
 * song, empty documents, the cut of long values, the order of several faults, line numbers and
 * later documents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/config/decode_helpers.h"

namespace vorlo::config::detail {
namespace {

using schema::Song;
using schema::Track;

// Adds the heading and the two-space indent that come before a fault in the error text. The caller
// gives the rest, including its "line N: " part, and the result matches only an error that holds
// exactly one fault.
std::string OneFault(const std::string& line) { return "yaml: unmarshal errors:\n  " + line; }

TEST(SongFormatTest, ExampleSongLoads) {
  const Song song = MustDecode(R"(name: Morning Sketch
bpm: 120
length: 2
volume: 0.8
tracks:
  - name: lead
    instrument: sine
    volume: 0.6
    pan: -0.3
    pattern: [C4, E4, G4, ., C5, ., G4, E4]
  - name: bass
    instrument: square
    volume: 0.4
    pan: 0.2
    pattern:
      - C2
      - .
      - G2
      - .
    loop: true
)");
  EXPECT_EQ(song.Name, "Morning Sketch");
  EXPECT_EQ(song.BPM, 120);
  EXPECT_EQ(song.Length, 2);
  // Exact comparison works here because the decoder and the compiler should both round 0.8 to the
  // same nearest double.
  EXPECT_EQ(song.Volume, 0.8);
  // The total is not the length field, which is 2: the longest pattern, that of lead, has 8
  // entries.
  EXPECT_EQ(song.CalculateTotalLength(), 8);
  // Stops the test here when the count is wrong, since the lines below index both tracks.
  ASSERT_EQ(song.Tracks.size(), 2u);
  const Track& lead = song.Tracks[0];
  EXPECT_EQ(lead.Name, "lead");
  EXPECT_EQ(lead.Instrument, "sine");
  EXPECT_EQ(lead.Volume, 0.6);
  EXPECT_EQ(lead.Pan, -0.3);
  // A "." is kept as an ordinary entry, so positions in the decoded pattern match those in the
  // file.
  EXPECT_EQ(lead.Pattern, (std::vector<std::string>{"C4", "E4", "G4", ".", "C5", ".", "G4", "E4"}));
  // The lead track has no loop key, so this checks the default.
  EXPECT_FALSE(lead.Loop);
  const Track& bass = song.Tracks[1];
  EXPECT_EQ(bass.Name, "bass");
  EXPECT_EQ(bass.Instrument, "square");
  EXPECT_EQ(bass.Pattern, (std::vector<std::string>{"C2", ".", "G2", "."}));
  EXPECT_TRUE(bass.Loop);
}

// An empty stream, blank lines, a comment, a bare document marker, a null and a lone byte order
// mark all load as a song with zero fields. In the last document the first part is empty and the
// second holds a bad bpm, which must not be reported because decoding ends with the first
// document.
TEST(SongFormatTest, EmptyDocumentsGiveZeroSong) {
  for (const char* yaml : {"", "\n  \n\n", "# only a comment\n", "---\n", "~\n", "null", "--- ~\n...\n",
                           "\xEF\xBB\xBF", "---\n--- {bpm: [x]}\n"}) {
    const Song song = MustDecode(yaml);
    EXPECT_EQ(song.Name, "") << yaml;
    EXPECT_EQ(song.BPM, 0) << yaml;
    EXPECT_EQ(song.Length, 0) << yaml;
    EXPECT_EQ(song.Volume, 0) << yaml;
    EXPECT_TRUE(song.Tracks.empty()) << yaml;
  }
}

// One line written as line 2 of a song, and what it must give: a check of
// the song, or the one fault line of the error.
struct ValueCase {
  std::string name;
  std::string line;
  // Left empty, by passing nullptr in the table, when the line must fail; this is what chooses
  // between the two kinds of case.
  std::function<void(const Song&)> check;
  // The fault without heading or indent, as OneFault takes it. It is not looked at when check is
  // set, so those rows leave it empty.
  std::string fault;
};

// Lets a failing case show its YAML line instead of the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.line; }

class SongValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SongValueTest, Decodes) {
  const ValueCase& c = GetParam();
  const std::string yaml = "length: 1\n" + c.line + "\n";
  if (c.check) {
    // MustDecode records a failure and hands back a zero song when the document does not decode. A
    // case that expects zero, such as BpmIs(0), therefore still fails on a decoding error even
    // though its own check would pass.
    c.check(MustDecode(yaml));
  } else {
    EXPECT_EQ(ErrorOf(yaml), OneFault(c.fault));
  }
}

void Bpm(int64_t want, const Song& s) { EXPECT_EQ(s.BPM, want); }
// The wanted value is captured by copy because the returned check runs long after this call has
// ended.
auto BpmIs(int64_t want) { return [want](const Song& s) { Bpm(want, s); }; }
// Wraps a check of one track as a check of a song, so that track cases fit the same table as song
// cases. It also requires that the song has exactly one track.
auto FirstTrack(std::function<void(const Track&)> check) {
  return [check](const Song& s) {
    // On failure this returns from the lambda, which keeps the next line from indexing an empty
    // list. ASSERT macros need a function returning void, as this lambda does.
    ASSERT_EQ(s.Tracks.size(), 1u);
    check(s.Tracks[0]);
  };
}
auto PatternIs(std::vector<std::string> want) {
  return FirstTrack([want](const Track& t) { EXPECT_EQ(t.Pattern, want); });
}
auto LoopIs(bool want) {
  return FirstTrack([want](const Track& t) { EXPECT_EQ(t.Loop, want); });
}

// A float given for an int loses its fraction toward zero: 120.9 gives 120 and -3.9 gives -3. The
// range ends differ: 9223372036854775808.0 becomes the int64 maximum and -1e30 or -.inf the
// minimum, yet 1e19, 1e400 and .inf are faults. Quotes make '120' a text and so a fault for bpm,
// and 'true' likewise for loop, but 'yes' still counts as a boolean. In a pattern a null entry is
// dropped while a quoted empty one stays, so [C4, ~, E4] has two entries and [C4, '', E4] three.
INSTANTIATE_TEST_SUITE_P(
    Table, SongValueTest,
    ::testing::Values(
        ValueCase{"QuotedInt", "bpm: '120'", nullptr, "line 2: cannot unmarshal !!str `120` into int"},
        ValueCase{"PlainInt", "bpm: 120", BpmIs(120), ""},
        ValueCase{"SignedInt", "bpm: +120", BpmIs(120), ""},
        ValueCase{"FloatTruncates", "bpm: 120.9", BpmIs(120), ""},
        ValueCase{"Underscores", "bpm: 1_20", BpmIs(120), ""},
        ValueCase{"Hex", "bpm: 0x78", BpmIs(120), ""},
        ValueCase{"Octal", "bpm: 0o170", BpmIs(120), ""},
        ValueCase{"OldOctal", "bpm: 0170", BpmIs(120), ""},
        ValueCase{"Exponent", "bpm: 1e3", BpmIs(1000), ""},
        ValueCase{"NegativeFloat", "bpm: -3.9", BpmIs(-3), ""},
        ValueCase{"TwoToThe63", "bpm: 9223372036854775808.0",
                  BpmIs(std::numeric_limits<int64_t>::max()), ""},
        ValueCase{"BelowRange", "bpm: -1e30", BpmIs(std::numeric_limits<int64_t>::min()), ""},
        ValueCase{"MinusInfinity", "bpm: -.inf", BpmIs(std::numeric_limits<int64_t>::min()), ""},
        ValueCase{"Infinity", "bpm: .inf", nullptr, "line 2: cannot unmarshal !!float `.inf` into int"},
        ValueCase{"NaN", "bpm: .nan", nullptr, "line 2: cannot unmarshal !!float `.nan` into int"},
        ValueCase{"AboveRange", "bpm: 1e19", nullptr, "line 2: cannot unmarshal !!float `1e19` into int"},
        ValueCase{"BeyondDoubles", "bpm: 1e400", nullptr, "line 2: cannot unmarshal !!float `1e400` into int"},
        ValueCase{"BelowDoubles", "bpm: -1e400", BpmIs(std::numeric_limits<int64_t>::min()), ""},
        ValueCase{"LargeInt", "bpm: 9223372036854775808", nullptr,
                  "line 2: cannot unmarshal !!int `9223372...` into int"},
        ValueCase{"Word", "bpm: hundred-and-twenty", nullptr,
                  "line 2: cannot unmarshal !!str `hundred...` into int"},
        ValueCase{"Date", "bpm: 2024-05-01", nullptr,
                  "line 2: cannot unmarshal !!timestamp `2024-05-01` into int"},
        ValueCase{"DateOffTheCalendar", "bpm: 2024-13-01", nullptr,
                  "line 2: cannot unmarshal !!timestamp `2024-13-01` into int"},
        ValueCase{"NoLeapDay", "bpm: 2023-02-29", nullptr,
                  "line 2: cannot unmarshal !!timestamp `2023-02-29` into int"},
        ValueCase{"CenturyLeapDay", "bpm: 1900-02-29", nullptr,
                  "line 2: cannot unmarshal !!timestamp `1900-02-29` into int"},
        ValueCase{"TimeOffTheCalendar", "bpm: 2024-02-30T10:00:00Z", nullptr,
                  "line 2: cannot unmarshal !!timestamp `2024-02...` into int"},
        ValueCase{"NonSpecificTag", "bpm: ! 100", nullptr, "line 2: cannot unmarshal ! `100` into int"},
        ValueCase{"VerbatimNonSpecificTag", "bpm: !<!> 100", nullptr,
                  "line 2: cannot unmarshal ! `100` into int"},
        ValueCase{"NonSpecificTagOnEmpty", "bpm: !", nullptr, "line 2: cannot unmarshal ! `` into int"},
        // vorlo's log shows the value and the tag as written, control characters and all.
        ValueCase{"ControlCharactersAsWritten", "bpm: \"\\e]2;pwned\\a\"", nullptr,
                  "line 2: cannot unmarshal !!str `\x1b]2;pwned\a` into int"},
        ValueCase{"DecodedTagAsWritten", "bpm: !x%0Ay 1", nullptr, "line 2: cannot unmarshal !x\ny `1` into int"},
        ValueCase{"Bool", "bpm: true", nullptr, "line 2: cannot unmarshal !!bool `true` into int"},
        ValueCase{"MergeWord", "bpm: <<", nullptr, "line 2: cannot unmarshal !!merge `<<` into int"},
        ValueCase{"ListForInt", "bpm: [1]", nullptr, "line 2: cannot unmarshal !!seq into int"},
        ValueCase{"MapForText", "name: {a: 1}", nullptr, "line 2: cannot unmarshal !!map into string"},
        ValueCase{"DateAsName", "name: 2024-05-01",
                  [](const Song& s) { EXPECT_EQ(s.Name, "2024-05-01"); }, ""},
        ValueCase{"NumbersKeepTheirText", "name: 007", [](const Song& s) { EXPECT_EQ(s.Name, "007"); }, ""},
        ValueCase{"FloatText", "name: 1.50", [](const Song& s) { EXPECT_EQ(s.Name, "1.50"); }, ""},
        ValueCase{"BlockText", "name: |\n  two\n  lines",
                  [](const Song& s) { EXPECT_EQ(s.Name, "two\nlines\n"); }, ""},
        ValueCase{"EscapedText", "name: \"a\\tb\\u00e9\"",
                  [](const Song& s) { EXPECT_EQ(s.Name, "a\tb\xC3\xA9"); }, ""},
        ValueCase{"NullName", "name: ~", [](const Song& s) { EXPECT_EQ(s.Name, ""); }, ""},
        ValueCase{"EmptyName", "name:", [](const Song& s) { EXPECT_EQ(s.Name, ""); }, ""},
        ValueCase{"NonSpecificTagName", "name: ! 1.50", [](const Song& s) { EXPECT_EQ(s.Name, "1.50"); }, ""},
        ValueCase{"NonSpecificTagEmptyName", "name: !\nbpm: 5", [](const Song& s) {
                    // A lone "!" gives an empty text and ends with its line; the bpm check shows
                    // that the next key is not taken as its value.
                    EXPECT_EQ(s.Name, "");
                    EXPECT_EQ(s.BPM, 5);
                  }, ""},
        // A list or mapping keeps its kind under "!".
        ValueCase{"NonSpecificTagList", "bpm: ! [1]", nullptr, "line 2: cannot unmarshal !!seq into int"},
        ValueCase{"IntVolume", "volume: 1", [](const Song& s) { EXPECT_EQ(s.Volume, 1.0); }, ""},
        ValueCase{"LargeIntVolume", "volume: 18446744073709551615",
                  [](const Song& s) { EXPECT_EQ(s.Volume, 18446744073709551615.0); }, ""},
        ValueCase{"FloatTagOnLargeInt", "volume: !!float 18446744073709551615",
                  [](const Song& s) { EXPECT_EQ(s.Volume, 18446744073709551615.0); }, ""},
        ValueCase{"NaNVolume", "volume: .nan", [](const Song& s) { EXPECT_TRUE(std::isnan(s.Volume)); }, ""},
        ValueCase{"VolumeBeyondDoubles", "tracks: [{volume: 1e400, pan: -1e400}]", FirstTrack([](const Track& t) {
                    // A float field accepts a number beyond the range of doubles as a signed
                    // infinity, whereas the same 1e400 is a fault for the int field bpm.
                    EXPECT_EQ(t.Volume, std::numeric_limits<double>::infinity());
                    EXPECT_EQ(t.Pan, -std::numeric_limits<double>::infinity());
                  }), ""},
        ValueCase{"QuotedVolume", "volume: '1'", nullptr, "line 2: cannot unmarshal !!str `1` into float64"},
        ValueCase{"NegativePan", "tracks: [{pan: -1}]",
                  FirstTrack([](const Track& t) { EXPECT_EQ(t.Pan, -1.0); }), ""},
        ValueCase{"LoopYes", "tracks: [{loop: yes}]", LoopIs(true), ""},
        ValueCase{"LoopY", "tracks: [{loop: Y}]", LoopIs(true), ""},
        ValueCase{"LoopOn", "tracks: [{loop: on}]", LoopIs(true), ""},
        ValueCase{"LoopQuotedYes", "tracks: [{loop: 'yes'}]", LoopIs(true), ""},
        ValueCase{"LoopOff", "tracks: [{loop: off}]", LoopIs(false), ""},
        ValueCase{"LoopQuotedTrue", "tracks: [{loop: 'true'}]", nullptr,
                  "line 2: cannot unmarshal !!str `true` into bool"},
        ValueCase{"LoopNumber", "tracks: [{loop: 1}]", nullptr, "line 2: cannot unmarshal !!int `1` into bool"},
        ValueCase{"NullEntryDropped", "tracks: [{pattern: [C4, ~, E4]}]", PatternIs({"C4", "E4"}), ""},
        ValueCase{"EmptyDashDropped", "tracks:\n- pattern:\n  - C4\n  -\n  - E4", PatternIs({"C4", "E4"}), ""},
        ValueCase{"QuotedEmptyIsRest", "tracks: [{pattern: [C4, '', E4]}]", PatternIs({"C4", "", "E4"}), ""},
        ValueCase{"NullPattern", "tracks: [{pattern: ~}]", PatternIs({}), ""},
        ValueCase{"ScalarPattern", "tracks: [{pattern: C4}]", nullptr,
                  "line 2: cannot unmarshal !!str `C4` into []string"},
        ValueCase{"NestedPattern", "tracks: [{pattern: [[C4]]}]", nullptr,
                  "line 2: cannot unmarshal !!seq into string"},
        ValueCase{"MapPattern", "tracks: [{pattern: {a: b}}]", nullptr,
                  "line 2: cannot unmarshal !!map into []string"},
        ValueCase{"NoTracks", "tracks:", [](const Song& s) { EXPECT_TRUE(s.Tracks.empty()); }, ""},
        ValueCase{"EmptyTracks", "tracks: []", [](const Song& s) { EXPECT_TRUE(s.Tracks.empty()); }, ""},
        ValueCase{"EmptyTrack", "tracks: [{}]",
                  FirstTrack([](const Track& t) { EXPECT_EQ(t.Name, ""); EXPECT_TRUE(t.Pattern.empty()); }),
                  ""},
        ValueCase{"ScalarTrack", "tracks: [5]", nullptr, "line 2: cannot unmarshal !!int `5` into schema.Track"},
        ValueCase{"ScalarTracks", "tracks: 5", nullptr, "line 2: cannot unmarshal !!int `5` into []schema.Track"},
        ValueCase{"KeysAreExact", "BPM: 120", BpmIs(0), ""},
        ValueCase{"QuotedKey", "'bpm': 120", BpmIs(120), ""},
        ValueCase{"UnknownKeyNotDecoded", "tempo: [[{bpm: x}]]", BpmIs(0), ""},
        ValueCase{"NullKeyIgnored", "~: 120", BpmIs(0), ""},
        ValueCase{"NumberKeyIgnored", "1: 120", BpmIs(0), ""},
        ValueCase{"ListKey", "[bpm]: 120", nullptr, "line 2: cannot unmarshal !!seq into string"},
        ValueCase{"MapKey", "{bpm: 1}: 120", nullptr, "line 2: cannot unmarshal !!map into string"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(SongFormatTest, YesAndNoWordsAreBooleans) {
  const auto loop = [](const std::string& word) {
    const Song song = MustDecode("tracks: [{loop: " + word + "}]\n");
    // The emptiness test guards the index when decoding fails. The false it then gives cannot hide
    // the failure from the "no" words, since MustDecode has already failed the test.
    return !song.Tracks.empty() && song.Tracks[0].Loop;
  };
  for (const char* word : {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON"}) EXPECT_TRUE(loop(word)) << word;
  for (const char* word : {"n", "N", "no", "No", "NO", "off", "Off", "OFF"}) EXPECT_FALSE(loop(word)) << word;
  // Only certain capital forms count: yes, Yes and YES are words, but yEs is plain text and so a
  // fault.
  EXPECT_EQ(ErrorOf("tracks: [{loop: yEs}]\n"), OneFault("line 1: cannot unmarshal !!str `yEs` into bool"));
}

// Ten bytes are shown whole. From eleven on, the first seven are kept and three dots added, so the
// shown value is again ten bytes long.
TEST(SongFormatTest, ShownValueIsCutAfterTenBytes) {
  EXPECT_EQ(ErrorOf("bpm: abcdefghij\n"), OneFault("line 1: cannot unmarshal !!str `abcdefghij` into int"));
  EXPECT_EQ(ErrorOf("bpm: abcdefghijk\n"), OneFault("line 1: cannot unmarshal !!str `abcdefg...` into int"));
  // Bytes, not characters: the cut may split one.
  EXPECT_EQ(ErrorOf("bpm: \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x\xC3\xA9\n"),
            OneFault("line 1: cannot unmarshal !!str `\xC3\xA9\xC3\xA9\xC3\xA9\xC3...` into int"));
}

TEST(SongFormatTest, TopLevelMustBeMapping) {
  EXPECT_EQ(ErrorOf("- C4\n"), OneFault("line 1: cannot unmarshal !!seq into schema.Song"));
  EXPECT_EQ(ErrorOf("hello\n"), OneFault("line 1: cannot unmarshal !!str `hello` into schema.Song"));
  EXPECT_EQ(ErrorOf("\n\n[1]\n"), OneFault("line 3: cannot unmarshal !!seq into schema.Song"));
  // "!" alone is an empty text, not a null document.
  EXPECT_EQ(ErrorOf("!\n"), OneFault("line 1: cannot unmarshal ! `` into schema.Song"));
}

TEST(SongFormatTest, FaultsAreCollectedInDocumentOrder) {
  const std::string yaml = R"(name: x
bpm: fast
tracks:
  - name: a
    pattern: C4
  - 7
  - name: b
    volume: loud
    pan: left
length: 2
)";
  EXPECT_EQ(ErrorOf(yaml), "yaml: unmarshal errors:\n"
                           "  line 2: cannot unmarshal !!str `fast` into int\n"
                           "  line 5: cannot unmarshal !!str `C4` into []string\n"
                           "  line 6: cannot unmarshal !!int `7` into schema.Track\n"
                           "  line 8: cannot unmarshal !!str `loud` into float64\n"
                           "  line 9: cannot unmarshal !!str `left` into float64");
}

TEST(SongFormatTest, DecodingGoesOnAfterAFaultyEntry) {
  EXPECT_EQ(ErrorOf("bpm: 90\ntracks: [x, {name: a, pan: bad}, ~, {name: b, loop: 2}]\n"),
            "yaml: unmarshal errors:\n"
            "  line 2: cannot unmarshal !!str `x` into schema.Track\n"
            "  line 2: cannot unmarshal !!str `bad` into float64\n"
            "  line 2: cannot unmarshal !!int `2` into bool");
}

TEST(SongFormatTest, BlockCollectionLineIsItsFirstEntry) {
  EXPECT_EQ(ErrorOf("name:\n\n  - a\n"), OneFault("line 3: cannot unmarshal !!seq into string"));
  EXPECT_EQ(ErrorOf("name:\n  a: 1\n"), OneFault("line 2: cannot unmarshal !!map into string"));
}

// The second document has a list for a name, a word for bpm and a repeated key. None of these may
// surface as an error, and its name must not replace the first one.
TEST(SongFormatTest, LaterDocumentsAreNotDecoded) {
  const Song song = MustDecode("name: first\n---\nname: [bad]\nbpm: x\nbpm: y\n");
  EXPECT_EQ(song.Name, "first");
}

}  // namespace
}  // namespace vorlo::config::detail
