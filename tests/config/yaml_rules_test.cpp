#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/config/reading/nesting_limits.h"
#include "tests/config/decode_helpers.h"
#include "tests/support/song_file.h"

namespace vorlo::config::detail {
namespace {

using schema::Song;
using vorlo::testing::Repeat;

std::string Faults(const std::vector<std::string>& lines) {
  std::string text = "yaml: unmarshal errors:";
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

struct FaultCase {
  std::string name;
  std::string yaml;
  std::string error;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class StoppingFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StoppingFaultTest, EndsTheLoad) { EXPECT_EQ(ErrorOf(GetParam().yaml), GetParam().error); }

std::string Utf16Le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string Utf16Be(std::string_view ascii) {
  std::string out = "\xFE\xFF";
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

const FaultCase kStoppingFaults[] = {
    // Syntax faults, with their line rules.
    {"AliasBeforeAnchor", "pattern: *p\n", "yaml: unknown anchor 'p' referenced"},
    {"TagMismatch", "bpm: !!int abc\n", "yaml: cannot decode !!str `abc` as a !!int"},
    {"TabIndentsListEntry", "name: x\ntracks:\n\t- C4\n",
     "yaml: line 3: found character that cannot start any token"},
    {"TabAfterPlainText", "name: x\nbpm: 120\n\t- C4\n",
     "yaml: line 2: found a tab character that violates indentation"},
    {"StructureCountsFromZero", "name: x\nbpm: 120\n- C4\n", "yaml: line 2: did not find expected key"},
    {"FirstLineHasNoLine", "name: a: b\n", "yaml: mapping values are not allowed in this context"},
    {"InvalidUtf8", "name: x\nbpm: \xFF\n", "yaml: invalid leading UTF-8 octet"},
    {"TabOnBlankLineAfterText", "name: x\n\t\nbpm: 1\n",
     "yaml: line 2: found a tab character that violates indentation"},
    {"TabBeforeComment", "name:\n\t# note\nbpm: 2\n",
     "yaml: line 2: found character that cannot start any token"},
    {"TabAfterDash", "tracks:\n-\tname: a\n", "yaml: line 2: found character that cannot start any token"},
    {"TabInBlockScalar", "bpm: 1\nname: |\n  x\n\ty\n",
     "yaml: line 2: found a tab character where an indentation space is expected"},
    {"ConstructStartWins", "bpm: 1\nname: \"open\n\nmore",
     "yaml: line 2: found unexpected end of stream"},
    {"UnknownEscape", "bpm: 1\nname: \"\\q\"\n", "yaml: line 2: found unknown escape character"},
    {"UnclosedFlowList", "bpm: 1\npattern: [C4, E4\nname: x\n",
     "yaml: line 1: did not find expected ',' or ']'"},
    {"UnclosedFlowMap", "bpm: 1\ntracks: {a: 1\n", "yaml: line 1: did not find expected ',' or '}'"},
    // Encodings: no line part.
    {"IncompleteUtf8", "name: \xC3", "yaml: incomplete UTF-8 octet sequence"},
    {"BadTrailingOctet", "name: \xC3(\n", "yaml: invalid trailing UTF-8 octet"},
    {"OverlongUtf8", "name: \xC0\x80\n", "yaml: invalid length of a UTF-8 sequence"},
    {"EncodedSurrogate", "name: \xED\xA0\x80\n", "yaml: invalid Unicode character"},
    {"ControlCharacter", "bpm: 1\nname: a\x01z\n", "yaml: control characters are not allowed"},
    {"OddUtf16", Utf16Le("name: x\n") + "a", "yaml: incomplete UTF-16 character"},
    {"LoneLowSurrogate", Utf16Le("name: ") + std::string("\x00\xDC", 2), "yaml: unexpected low surrogate area"},
    {"HighSurrogateAlone", Utf16Be("name: ") + std::string("\xD8\x00\x00x", 4), "yaml: expected low surrogate area"},
    {"TruncatedSurrogatePair", Utf16Le("name: ") + std::string("\x00\xD8", 2),
     "yaml: incomplete UTF-16 surrogate pair"},
    // A syntax fault hides type faults before it.
    {"SyntaxFaultOnly", "bpm: x\nlength: y\nname: [\n", "yaml: line 3: did not find expected node content"},
    // Merge values of the wrong kind.
    {"MergeScalar", "<<: 5\n", "yaml: map merge requires map or sequence of maps as the value"},
    {"MergeNull", "<<:\nbpm: 1\n", "yaml: map merge requires map or sequence of maps as the value"},
    {"MergeListOfScalars", "a: &a {bpm: 1}\n<<: [*a, 5]\n",
     "yaml: map merge requires map or sequence of maps as the value"},
    {"MergeAliasOfList", "a: &a [1]\n<<: *a\n", "yaml: map merge requires map or sequence of maps as the value"},
    // An alias met while its anchored value is being decoded, before any
    // type fault about it.
    {"MergeItself", "tracks:\n- &t {name: a, <<: *t}\n", "yaml: anchor 't' value contains itself"},
    {"MergeItselfTwoLevelsDown", "<<: {<<: &c {<<: *c}}\n", "yaml: anchor 'c' value contains itself"},
    {"MergeListHoldsItself", "<<: &l [*l]\n", "yaml: anchor 'l' value contains itself"},
    {"TrackListHoldsItself", "tracks: &t [*t]\n", "yaml: anchor 't' value contains itself"},
    {"PatternIsItsTrack", "tracks:\n- &m\n  name: a\n  pattern: *m\n", "yaml: anchor 'm' value contains itself"},
    {"TempoIsTheSong", "&r\nname: x\nbpm: *r\n", "yaml: anchor 'r' value contains itself"},
    {"FaultsBeforeTheSelfAliasAreDiscarded", "bpm: x\ntracks: [&t {pattern: [*t]}]\n",
     "yaml: anchor 't' value contains itself"},
    // Explicit tags.
    {"FloatForInt", "bpm: !!int 1.5\n", "yaml: cannot decode !!float `1.5` as a !!int"},
    {"DateForInt", "bpm: !!int 2024-01-01\n", "yaml: cannot decode !!timestamp `2024-01-01` as a !!int"},
    {"WordForBool", "name: !!bool yes\n", "yaml: cannot decode !!str `yes` as a !!bool"},
    {"WordForNull", "name: !!null x\n", "yaml: cannot decode !!str `x` as a !!null"},
    {"NumberForTimestamp", "name: !!timestamp 12\n", "yaml: cannot decode !!int `12` as a !!timestamp"},
    {"FullFormTag", "bpm: !<tag:yaml.org,2002:int> x\n", "yaml: cannot decode !!str `x` as a !!int"},
    {"BadBase64", "name: !!binary aGVsbG8\n", "yaml: !!binary value contains invalid base64 data"},
    // One symbol holds six bits, too few for a byte: padding may follow two or three.
    {"PaddingAfterOneSymbol", "name: !!binary Q===\n", "yaml: !!binary value contains invalid base64 data"},
    {"PaddingAfterOneSymbolOfMany", "name: !!binary aGVsbG8hQ===\n",
     "yaml: !!binary value contains invalid base64 data"},
    {"FaultsBeforeAreDiscarded", "bpm: x\nname: !!binary '#'\n", "yaml: !!binary value contains invalid base64 data"},
};

INSTANTIATE_TEST_SUITE_P(Table, StoppingFaultTest, ::testing::ValuesIn(kStoppingFaults),
                         [](const auto& info) { return info.param.name; });

TEST(YamlRulesTest, TabsMaySeparateValues) {
  const Song song = MustDecode("name:\tx\t# note\nbpm:\t5\npattern:\t[C4,\tE4]\n");
  EXPECT_EQ(song.Name, "x");
  EXPECT_EQ(song.BPM, 5);
}

TEST(YamlRulesTest, EncodingsLoad) {
  const std::string song = "name: Tune\nbpm: 90\ntracks:\n  - pattern: [C4, E4]\n";
  for (const std::string& bytes : {"\xEF\xBB\xBF" + song, Utf16Le(song), Utf16Be(song)}) {
    const Song loaded = MustDecode(bytes);
    EXPECT_EQ(loaded.Name, "Tune");
    EXPECT_EQ(loaded.BPM, 90);
    ASSERT_EQ(loaded.Tracks.size(), 1u);
    EXPECT_EQ(loaded.Tracks[0].Pattern, (std::vector<std::string>{"C4", "E4"}));
  }
  EXPECT_EQ(MustDecode("name: \xF0\x9F\x8E\xB5 caf\xC3\xA9\n").Name, "\xF0\x9F\x8E\xB5 caf\xC3\xA9");
}

TEST(YamlRulesTest, RepeatedKeyHidesTheWholeMapping) {
  EXPECT_EQ(ErrorOf("name: x\nbpm: 1\nlength: nope\nvolume: [bad]\nbpm: 2\n"),
            Faults({"line 5: mapping key \"bpm\" already defined at line 2"}));
}

TEST(YamlRulesTest, EveryRepeatedPairIsReported) {
  EXPECT_EQ(ErrorOf("bpm: 1\n'bpm': 2\nname: a\n\"bpm\": 3\nname: b\n"),
            Faults({"line 2: mapping key \"bpm\" already defined at line 1",
                    "line 4: mapping key \"bpm\" already defined at line 1",
                    "line 4: mapping key \"bpm\" already defined at line 2",
                    "line 5: mapping key \"name\" already defined at line 3"}));
  EXPECT_EQ(ErrorOf("\"a\\\"b\": 1\n'a\"b': 2\n"),
            Faults({"line 2: mapping key \"a\\\"b\" already defined at line 1"}));
  EXPECT_EQ(ErrorOf("<<: {bpm: 1}\n<<: {bpm: 2}\n"),
            Faults({"line 2: mapping key \"<<\" already defined at line 1"}));
}

TEST(YamlRulesTest, TrackWithRepeatedKeyIsLeftOut) {
  auto song = DecodeSong("tracks:\n- {name: a}\n- {name: b, loop: 1, name: c}\n- {name: d}\n");
  ASSERT_FALSE(song.ok());
  EXPECT_EQ(LoadErrorText(song.error()), Faults({"line 3: mapping key \"name\" already defined at line 3"}));
}

TEST(YamlRulesTest, RepeatsInUnreadPlacesDoNotCount) {
  EXPECT_EQ(MustDecode("name: x\nextra: {a: 1, a: 2}\n---\nname: 1\nname: 2\n").Name, "x");
}

TEST(YamlRulesTest, AliasOrBinaryKeyCanSetAFieldTwice) {
  EXPECT_EQ(ErrorOf("k: &k bpm\nbpm: 1\n*k : 2\n"),
            Faults({"line 3: field bpm already set in type schema.Song"}));
  EXPECT_EQ(ErrorOf("tracks:\n- name: a\n  !!binary bmFtZQ==: b\n"),
            Faults({"line 3: field name already set in type schema.Track"}));
  const Song song = MustDecode("k: &k bpm\n*k : 7\n");
  EXPECT_EQ(song.BPM, 7);
}

TEST(YamlRulesTest, MergedTrackTakesTheAnchoredValues) {
  const Song song = MustDecode(R"(tracks:
  - &lead
    name: lead
    instrument: sine
    volume: 0.6
    pan: -0.3
    pattern: [C4, E4]
    loop: true
  - <<: *lead
    name: echo
)");
  ASSERT_EQ(song.Tracks.size(), 2u);
  const schema::Track& echo = song.Tracks[1];
  EXPECT_EQ(echo.Name, "echo");
  EXPECT_EQ(echo.Instrument, "sine");
  EXPECT_EQ(echo.Volume, 0.6);
  EXPECT_EQ(echo.Pan, -0.3);
  EXPECT_EQ(echo.Pattern, (std::vector<std::string>{"C4", "E4"}));
  EXPECT_TRUE(echo.Loop);
}

TEST(YamlRulesTest, MergeOrder) {
  // Own keys win wherever "<<" stands; the first merged mapping with a key wins.
  Song song = MustDecode("a: &a {bpm: 1, name: a}\nb: &b {bpm: 2, length: 5, name: b}\n<<: [*a, *b]\nname: own\n");
  EXPECT_EQ(song.Name, "own");
  EXPECT_EQ(song.BPM, 1);
  EXPECT_EQ(song.Length, 5);
  // Merges of merges apply depth first.
  song = MustDecode("a: &a {bpm: 1, length: 1, volume: 1}\nb: &b {<<: *a, bpm: 2}\n<<: [*b, {length: 3}]\n");
  EXPECT_EQ(song.BPM, 2);
  EXPECT_EQ(song.Length, 1);
  EXPECT_EQ(song.Volume, 1.0);
  // A quoted "<<" is an ordinary, unknown key.
  EXPECT_EQ(MustDecode("\"<<\": {bpm: 1}\n").BPM, 0);
  // Keys a record takes from its own merge stay its own: a merged song does
  // not hide the track names inside it.
  song = MustDecode("base: &b {tracks: [{name: t}]}\n<<: *b\nname: s\n");
  ASSERT_EQ(song.Tracks.size(), 1u);
  EXPECT_EQ(song.Tracks[0].Name, "t");
}

TEST(YamlRulesTest, MergedFaultsFollowTheHolders) {
  EXPECT_EQ(ErrorOf("a: &a {bpm: x, <<: {length: y}}\n<<: *a\nvolume: z\n"),
            Faults({"line 3: cannot unmarshal !!str `z` into float64",
                    "line 1: cannot unmarshal !!str `x` into int",
                    "line 1: cannot unmarshal !!str `y` into int"}));
}

TEST(YamlRulesTest, LongMergeChainDoesNotExhaustTheStack) {
  std::string yaml = "m0: &m0 {bpm: 42}\n";
  const int chain = 20000;
  for (int i = 1; i <= chain; ++i) {
    yaml += "m" + std::to_string(i) + ": &m" + std::to_string(i) + " {<<: *m" + std::to_string(i - 1) + "}\n";
  }
  yaml += "<<: *m" + std::to_string(chain) + "\n";
  EXPECT_EQ(MustDecode(yaml).BPM, 42);
}

TEST(YamlRulesTest, Aliases) {
  // The nearest anchor before the alias counts.
  EXPECT_EQ(MustDecode("a: &x first\nb: &x second\nname: *x\nc: &x third\n").Name, "second");
  // A fault through an alias names the anchored value's line.
  EXPECT_EQ(ErrorOf("p: &p\n  - [C4]\ntracks:\n- pattern: *p\n"),
            Faults({"line 2: cannot unmarshal !!seq into string"}));
  // An alias inside its own anchored value counts only where it is decoded:
  // not under an unknown key, nor in a mapping that is refused as a whole.
  EXPECT_EQ(MustDecode("extra: &e [*e, {a: *e}]\nname: x\n").Name, "x");
  EXPECT_EQ(ErrorOf("tracks: &m {b: *m}\n"), Faults({"line 1: cannot unmarshal !!map into []schema.Track"}));
  // A value may be repeated anywhere outside itself.
  const Song song = MustDecode("p: &p [C4]\ntracks: [&t {pattern: *p}, {pattern: *p, <<: *t}, *t]\n");
  ASSERT_EQ(song.Tracks.size(), 3u);
  EXPECT_EQ(song.Tracks[2].Pattern, (std::vector<std::string>{"C4"}));
}

TEST(YamlRulesTest, ExplicitTags) {
  Song song = MustDecode("name: !!str 1.5\nbpm: !!float 1\nvolume: !!float 2\nlength: !!int \"7\"\n");
  EXPECT_EQ(song.Name, "1.5");
  EXPECT_EQ(song.BPM, 1);
  EXPECT_EQ(song.Volume, 2.0);
  EXPECT_EQ(song.Length, 7);
  song = MustDecode("name: !!binary |\n  aGVs\n  bG8=\ntracks: [{instrument: !!timestamp 2024-1-2, loop: !!bool TRUE}]\n");
  EXPECT_EQ(song.Name, "hello");
  ASSERT_EQ(song.Tracks.size(), 1u);
  EXPECT_EQ(song.Tracks[0].Instrument, "2024-1-2");
  EXPECT_TRUE(song.Tracks[0].Loop);
  // The shape of a date is enough for "!!timestamp".
  EXPECT_EQ(MustDecode("name: !!timestamp 2024-13-01\n").Name, "2024-13-01");
  song = MustDecode("bpm: !!null\nname: !<tag:yaml.org,2002:str> 12\n");
  EXPECT_EQ(song.BPM, 0);
  EXPECT_EQ(song.Name, "12");
  EXPECT_EQ(ErrorOf("bpm: !!str 12\nlength: !!binary MTI=\nvolume: !beat 3\nname: !!map [a]\ntracks: !tr x\n"),
            Faults({"line 1: cannot unmarshal !!str `12` into int",
                    "line 2: cannot unmarshal !!binary `MTI=` into int",
                    "line 3: cannot unmarshal !beat `3` into float64",
                    "line 4: cannot unmarshal !!map into string",
                    "line 5: cannot unmarshal !tr `x` into []schema.Track"}));
  // Any other tag leaves text, which a boolean still reads as a word.
  song = MustDecode("tracks: [{loop: !flag yes, name: !x 12}]\n");
  ASSERT_EQ(song.Tracks.size(), 1u);
  EXPECT_TRUE(song.Tracks[0].Loop);
  EXPECT_EQ(song.Tracks[0].Name, "12");
}

// A pattern of `entries` values, all reached through one alias.
std::string AliasedPattern(size_t entries) {
  return "p: &p [" + Repeat("a", entries, ", ") + "]\ntracks:\n- pattern: *p\n";
}

TEST(YamlRulesTest, AliasingLimitBoundary) {
  // Eight steps come first (document, mapping, two keys, the track list, the
  // track, its key, the alias); with 991 entries the 992 alias-driven steps
  // (the list and its entries) make exactly 1000 in all, where the limit has
  // not started to count. One more entry makes 993 of 1001, above 0.99.
  const Song song = MustDecode(AliasedPattern(991));
  ASSERT_EQ(song.Tracks.size(), 1u);
  EXPECT_EQ(song.Tracks[0].Pattern.size(), 991u);
  EXPECT_EQ(ErrorOf(AliasedPattern(992)), "yaml: document contains excessive aliasing");
}

TEST(YamlRulesTest, AliasBombsStopEarly) {
  // Ten merges of ten merges of ... : 10^11 expansions if nothing stopped it.
  std::string merges = "l0: &l0 {name: x, bpm: 1}\n";
  for (int i = 1; i <= 11; ++i) {
    merges += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " {<<: [" +
              Repeat("*l" + std::to_string(i - 1), 10, ", ") + "]}\n";
  }
  merges += "<<: *l11\n";
  EXPECT_EQ(ErrorOf(merges), "yaml: document contains excessive aliasing");

  // A thousand tracks sharing a pattern of a thousand notes.
  const std::string tracks = "p: &p [" + Repeat("C4", 1000, ", ") + "]\nt: &t {pattern: *p}\ntracks: [" +
                             Repeat("*t", 1000, ", ") + "]\n";
  EXPECT_EQ(ErrorOf(tracks), "yaml: document contains excessive aliasing");

  // Few steps, but each alias would copy a megabyte of text.
  const std::string text = "s: &s " + std::string(1 << 20, 'x') + "\ntracks: [{pattern: [" +
                           Repeat("*s", 100, ", ") + "]}]\n";
  EXPECT_EQ(ErrorOf(text), "yaml: document contains excessive aliasing");
}

TEST(YamlRulesTest, TextWrittenOutIsNotAliasing) {
  // More text than aliases may copy, all of it the song's own.
  const std::string name(65 << 20, 'x');
  EXPECT_EQ(MustDecode("name: " + name + "\n").Name.size(), name.size());
}

TEST(YamlRulesTest, NestingLimit) {
  const std::string limit = "yaml: exceeded max depth of 10000";
  // Flow brackets inside the top mapping.
  auto flow = [](int depth) { return "name: " + std::string(depth, '[') + std::string(depth, ']') + "\n"; };
  EXPECT_EQ(ErrorOf(flow(10000)), Faults({"line 1: cannot unmarshal !!seq into string"}));
  EXPECT_EQ(ErrorOf(flow(10001)), limit);
  EXPECT_EQ(ErrorOf("bpm: 1\nname: " + std::string(10001, '[')), "yaml: line 2: exceeded max depth of 10000");
  // Block levels: the top mapping is one, each list entry on line 2 another.
  auto block = [](int depth) { return "tracks:\n  " + Repeat("- ", depth - 1) + "x\n"; };
  EXPECT_EQ(ErrorOf(block(10000)), Faults({"line 2: cannot unmarshal !!seq into schema.Track"}));
  EXPECT_EQ(ErrorOf(block(10001)), "yaml: line 2: exceeded max depth of 10000");
  EXPECT_EQ(ErrorOf(Repeat("- ", 10001) + "x\n"), limit);
  // The line is where the list one level too deep starts. Under "x:" the
  // first list is not indented, so it opens no level of its own.
  auto staircase = [](int lists) {
    std::string yaml = "name: a\nx:\n";
    for (int i = 0; i < lists; ++i) yaml += std::string(2 * i, ' ') + "-" + (i + 1 == lists ? " a\n" : "\n");
    return yaml;
  };
  EXPECT_EQ(MustDecode(staircase(10000)).Name, "a");
  EXPECT_EQ(ErrorOf(staircase(10001)), "yaml: line 10003: exceeded max depth of 10000");
  EXPECT_EQ(ErrorOf("name: a\nx:\n" + Repeat("- ", 10001) + "a\n"), "yaml: line 3: exceeded max depth of 10000");
  // So is a mapping's: its first key.
  std::string mappings = "name: a\n";
  for (int i = 0; i < 10000; ++i) mappings += std::string(i, ' ') + "k:\n";
  mappings += std::string(10000, ' ') + "k: v\n";
  EXPECT_EQ(ErrorOf(mappings), "yaml: line 10002: exceeded max depth of 10000");
  // Open brackets in huge numbers stop at the limit.
  EXPECT_EQ(ErrorOf(std::string(1 << 20, '[')), limit);
}

// Closing brackets that close nothing, because they lie in a quoted text, a
// comment or a tag, must hide neither how much lies inside the brackets
// around them nor how deep those go. (A comment may follow a comma at once.)
TEST(YamlRulesTest, NestingLimitSeesPastBracketsThatCloseNothing) {
  // A thousand levels hold half a million tokens' worth of depth.
  for (const std::string level : {"[']', ", "[\"]\", ", "{'}': ", "[!<]> a, ", "[ # ]\n", "[a,# ]\n"}) {
    const auto refused = FindNestingLimitFault("name: " + Repeat(level, 1000), 100'000);
    EXPECT_TRUE(refused && LoadErrorText(refused->failure).ends_with("too much content inside deeply nested flow collections"))
        << level;
  }
  EXPECT_EQ(ErrorOf("name: " + Repeat("[ # ]\n", 10001)), "yaml: line 10001: exceeded max depth of 10000");
}

// The bound itself admits far more than a test should read; a small one
// shows where the work is counted and what the fault says.
TEST(YamlRulesTest, LongTextDeepInsideBracketsIsRefusedPastTheWorkBound) {
  // 900 brackets around 1000 entries (and their commas): about 2.6 million
  // tokens' worth of depth, most of it inside the innermost bracket.
  const std::string yaml = "bpm: 1\nname: " + std::string(900, '[') + Repeat("a", 1000, ",") +
                           std::string(900, ']') + "\n";
  const auto refused = FindNestingLimitFault(yaml, 2'000'000);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(LoadErrorText(refused->failure), "yaml: line 2: too much content inside deeply nested flow collections");
  EXPECT_GT(refused->index, 14u + 900u) << "the fault lies among the entries";
  EXPECT_EQ(FindNestingLimitFault(yaml, 3'000'000), std::nullopt);
  EXPECT_EQ(ErrorOf(yaml), Faults({"line 2: cannot unmarshal !!seq into string"}));
}

TEST(YamlRulesTest, FaultLinesStopAtAThousand) {
  std::string yaml = "tracks:\n";
  for (int i = 0; i < 1500; ++i) yaml += "- {pan: x}\n";
  const std::string error = ErrorOf(yaml);
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    lines.push_back("line " + std::to_string(i + 2) + ": cannot unmarshal !!str `x` into float64");
  }
  lines.push_back("too many errors, 500 more not shown");
  EXPECT_EQ(error, Faults(lines));
}

TEST(YamlRulesTest, ManyCopiesOfOneKeyAreCounted) {
  const size_t copies = 100000;
  std::string yaml;
  for (size_t i = 0; i < copies; ++i) yaml += "bpm: 1\n";
  const std::string error = ErrorOf(yaml);
  std::vector<std::string> lines;
  for (int j = 2; j <= 1001; ++j) {
    lines.push_back("line " + std::to_string(j) + ": mapping key \"bpm\" already defined at line 1");
  }
  const uint64_t pairs = uint64_t{copies} * (copies - 1) / 2;
  lines.push_back("too many errors, " + std::to_string(pairs - 1000) + " more not shown");
  EXPECT_EQ(error, Faults(lines));
}

}  // namespace
}  // namespace vorlo::config::detail
