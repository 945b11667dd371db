// vorlo-check -format=json: the same diagnostics as the text output, file by
// file, with their columns and suggestions, and the song as vorlo renders it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "cmd/vorlo-check/check_run.h"
#include "lib/audio/pitch.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace vorlo::check {
namespace {

using nlohmann::json;
using testing::TempDir;

struct Outcome {
  int status;
  std::string out;
};

// Runs the checker inside the test process, with the program's name put in front because RunCheck
// takes a whole command line. The arguments come by value, so a caller can extend its own list and
// run again. Text on standard error fails the calling test, but the outcome is still returned.
Outcome Check(std::vector<std::string> args) {
  args.insert(args.begin(), "vorlo-check");
  const testing::Capture out;
  const testing::Capture err;
  const int status = RunCheck(args, out.stream(), err.stream());
  EXPECT_EQ(err.Text(), "");
  return {status, out.Text()};
}

// The flag goes in front of the caller's arguments, and Check then puts the program's name before
// it: {"a.yaml"} runs as `vorlo-check -format=json a.yaml`. Output that is not JSON makes
// json::parse throw, which fails the calling test.
json CheckJson(std::vector<std::string> args) {
  args.insert(args.begin(), "-format=json");
  return json::parse(Check(args).out);
}

// The one file's report of a song.
json ReportOf(const std::string& song) {
  TempDir dir;
  return CheckJson({dir.WriteFile("song.yaml", song)})["files"][0];
}

// A file's diagnostics written as the text output writes them, each with
// its notes after it.
std::string AsText(const json& file) {
  std::string text;
  const auto line = [&](const json& d) {
    text += file["file"].get<std::string>();
    if (!d["line"].is_null()) text += ":" + std::to_string(d["line"].get<int>());
    text += ": " + d["severity"].get<std::string>() + ": " + d["text"].get<std::string>() + "\n";
  };
  for (const json& d : file["diagnostics"]) {
    line(d);
    for (const json& note : d["notes"]) line(note);
  }
  return text;
}

TEST(JsonReport, SaysWhatTheTextSaysFileByFile) {
  TempDir dir;
  std::string manyFaults = "tracks:\n";
  for (int i = 0; i < 1002; ++i) manyFaults += "- {pan: x}\n";
  const std::vector<std::string> files{
      dir.WriteFile("type-fault.yaml", "bpm: '120'\nlength: 1\ntempo: 3\n"),
      dir.WriteFile("syntax-fault.yaml", "name: x\nbpm: 120\n- C4\n"),
      dir.WriteFile("typo.yaml", "bpm: 120\nlength: 1\ntracks:\n  - instrumnet: sine\n    pattern: [g4, '-']\n"),
      dir.WriteFile("refused.yaml", "bpm: 0\nlength: 1\ntracks:\n  - {instrument: sin, pan: 3}\n"),
      dir.WriteFile("many-faults.yaml", manyFaults),
      dir.WriteFile("clean.yaml", "bpm: 120\nlength: 1\n"),
      dir.Join("missing.yaml"),
  };
  for (const std::vector<std::string>& strict : {std::vector<std::string>{}, {"-strict"}}) {
    std::vector<std::string> args = strict;
    args.insert(args.end(), files.begin(), files.end());
    const Outcome text = Check(args);
    args.insert(args.begin(), "-format=json");
    const Outcome jsonOutcome = Check(args);
    const json report = json::parse(jsonOutcome.out);
    ASSERT_EQ(report["files"].size(), files.size());
    std::string fromJson;
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(report["files"][i]["file"], files[i]);
      fromJson += AsText(report["files"][i]);
      // AsText writes a note the same way at either level, so the comparison of texts would pass
      // with a note misplaced among the diagnostics. This loop looks at the level itself.
      for (const json& d : report["files"][i]["diagnostics"]) {
        EXPECT_NE(d["severity"], "note") << "a note stands among the notes of what it explains";
      }
    }
    EXPECT_EQ(fromJson, text.out);
    EXPECT_EQ(jsonOutcome.status, text.status);
  }
  EXPECT_NE(Check(files).out.find(":4: warning: unknown key \"instrumnet\""), std::string::npos);
}

// One song and the place its diagnostic should point to. The test looks `at` up in the given line
// and takes the first occurrence, so the piece must not appear on that line before the place
// meant.
struct PlaceCase {
  const char* name;
  const char* song;
  const char* text;  // the start of the diagnostic's text
  int line;
  // What the diagnostic's span covers on that line, or with `open` what its
  // column points at, its end not known; null for no column.
  const char* at;
  const char* suggestion;  // null for none; a fix replaces the span with it
  bool open = false;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

const PlaceCase kPlaces[] = {
    {"UnknownKey", "bpm: 120\nlength: 1\n  # a comment\nBmp: 3\n", "unknown key \"Bmp\"", 4, "Bmp", "bpm"},
    {"UnreadableNote", "bpm: 120\nlength: 1\ntracks:\n  - {instrument: sine, volume: 1, pattern: [C4, g4]}\n",
     "pattern entry \"g4\"", 4, "g4", "G4"},
    {"DashForARest", "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern: [C4, '-']\n",
     "pattern entry \"-\"", 6, "'-'", "."},
    {"NullEntry", "bpm: 120\nlength: 1\ntracks:\n  - instrument: sine\n    volume: 1\n    pattern:\n      - C4\n      - ~\n",
     "a null pattern entry", 8, "~", nullptr},
    {"InstrumentTypo", "bpm: 120\nlength: 1\ntracks:\n  - instrument: sawtooth\n    volume: 1\n",
     "instrument \"sawtooth\"", 4, "sawtooth", "saw"},
    {"TypeFault", "name: x\nbpm: '120'\n", "cannot unmarshal !!str `120` into int", 2, "'120'", nullptr},
    {"RepeatedKey", "bpm: 1\nlength: 1\nbpm: 2\n", "mapping key \"bpm\" already defined", 3, "bpm", nullptr, true},
    {"RefusedPan", "bpm: 120\nlength: 1\ntracks:\n  - {instrument: sine, pan: 1.5}\n", "invalid pan", 4, "1.5",
     nullptr},
    {"WordOfAnotherTool", "tempo: 120\nlength: 1\n", "unknown key \"tempo\"", 1, "tempo", "bpm"},
    {"MidiNumber", "bpm: 120\nlength: 1\ntracks:\n  - {instrument: sine, volume: 1, pattern: [60]}\n",
     "pattern entry \"60\"", 4, "60", "C4"},
    // A note points where its error does and suggests the value written so.
    {"PatternAsOneText", "bpm: 120\ntracks:\n  - pattern: C4 E4\n", "a pattern is a list of notes", 3, "C4 E4",
     "[C4, E4]"},
    {"QuotedNumber", "bpm: \"120\"\n", "bpm is a whole number of beats a minute, written without quotes", 1, "\"120\"", "120"},
    {"QuotedBoolean", "tracks:\n  - loop: 'true'\n", "loop is true or false, written without quotes", 2, "'true'",
     "true"},
    // Faults found while splitting the text know their column; faults in
    // its structure are shown one line early, where no column applies.
    {"TabIndentation", "name: x\ntracks:\n\t- C4\n", "found character that cannot start any token", 3, "\t",
     nullptr, true},
    {"StructureFault", "name: x\nbpm: 120\n- C4\n", "did not find expected key", 2, nullptr, nullptr},
};

class DiagnosticPlace : public ::testing::TestWithParam<PlaceCase> {};

// The diagnostic whose text begins with `text`, or the note among a
// diagnostic's notes; null when there is none.
const json* FindDiagnostic(const json& diagnostics, std::string_view text) {
  // Depth first in report order: a diagnostic, then its notes, then the next diagnostic, the first
  // match winning. The pointer returned leads into the argument, which must outlive it.
  for (const json& d : diagnostics) {
    if (d["text"].get<std::string>().starts_with(text)) return &d;
    if (const json* note = FindDiagnostic(d["notes"], text)) return note;
  }
  return nullptr;
}

TEST_P(DiagnosticPlace, PointsWhereTheSongIsWritten) {
  const PlaceCase& c = GetParam();
  const json file = ReportOf(c.song);
  const json* found = FindDiagnostic(file["diagnostics"], c.text);
  ASSERT_NE(found, nullptr) << file.dump(2);
  const json& d = *found;
  EXPECT_EQ(d["line"], c.line);
  if (c.at == nullptr) {
    EXPECT_TRUE(d["column"].is_null()) << d.dump();
    EXPECT_TRUE(d["span"].is_null()) << d.dump();
  } else {
    std::istringstream lines(c.song);
    std::string line;
    for (int i = 0; i < c.line; ++i) std::getline(lines, line);
    // find counts from 0 and columns from 1. If the piece is not on the line, npos plus one wraps
    // to 0, which is no column counted from 1.
    const size_t column = line.find(c.at) + 1;
    EXPECT_EQ(d["column"], column) << line;
    if (c.open) {
      EXPECT_TRUE(d["span"].is_null()) << d.dump();
    } else {
      // The end column is one past the last character: Bmp at column 1 ends at column 4.
      EXPECT_EQ(d["span"], json({{"line", c.line},
                                 {"column", column},
                                 {"endLine", c.line},
                                 {"endColumn", column + std::string_view(c.at).size()}}));
    }
  }
  if (c.suggestion == nullptr) {
    EXPECT_TRUE(d["suggestion"].is_null()) << d.dump();
    EXPECT_TRUE(d["fix"].is_null()) << d.dump();
  } else {
    EXPECT_EQ(d["suggestion"], c.suggestion);
    EXPECT_EQ(d["fix"], json({{"span", d["span"]}, {"text", c.suggestion}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, DiagnosticPlace, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// The expected report of one pattern entry that starts and ends on the same line, with endColumn
// one past its last character. The pitch is a json value so that a rest can pass nullptr and a
// note its frequency.
json Entry(const char* text, json pitch, bool readable, int line, int column, int endColumn) {
  return {{"text", text},
          {"pitch", pitch},
          {"readable", readable},
          {"span", {{"line", line}, {"column", column}, {"endLine", line}, {"endColumn", endColumn}}}};
}

TEST(JsonReport, DescribesTheSongAsVorloRendersIt) {
  const json file = ReportOf(
      "name: Demo\n"
      "bpm: 90\n"
      "length: 1\n"
      "tracks:\n"
      "  - name: lead\n"
      "    instrument: sine\n"
      "    pattern: [C4, '.', \"\", A4, &n E4, ~, x]\n"
      "  - name: odd\n"
      "    instrument: piano\n"
      "    loop: true\n"
      "    pattern:\n"
      "      - *n\n");
  const json& song = file["song"];
  EXPECT_EQ(song["name"], "Demo");
  EXPECT_EQ(song["tempo"], 90);
  EXPECT_EQ(song["bars"], 1);
  EXPECT_EQ(song["beats"], 4);
  EXPECT_EQ(song["frames"], 4 * 29400) << "(60 / 90) × 44100 frames a beat";
  ASSERT_EQ(song["tracks"].size(), 2u);

  const json& lead = song["tracks"][0];
  EXPECT_EQ(lead["name"], "lead");
  EXPECT_EQ(lead["instrument"], "sine");
  EXPECT_EQ(lead["waveform"], "sine");
  EXPECT_EQ(lead["loop"], false);
  // Quotes and an anchor are part of what an entry's span covers; the null
  // entry is dropped as vorlo drops it.
  EXPECT_EQ(lead["pattern"], json::array({Entry("C4", audio::noteToFreq("C4"), true, 7, 15, 17),
                                          Entry(".", nullptr, true, 7, 19, 22), Entry("", nullptr, true, 7, 24, 26),
                                          Entry("A4", 440.0, true, 7, 28, 30),
                                          Entry("E4", audio::noteToFreq("E4"), true, 7, 32, 37),
                                          Entry("x", 440.0, false, 7, 42, 43)}));

  const json& odd = song["tracks"][1];
  EXPECT_EQ(odd["instrument"], "piano");
  EXPECT_TRUE(odd["waveform"].is_null()) << "an unknown instrument plays silence";
  EXPECT_EQ(odd["loop"], true);
  EXPECT_EQ(odd["pattern"], json::array({Entry("E4", audio::noteToFreq("E4"), true, 12, 9, 11)}));
}

TEST(JsonReport, HasNoFramesForASongTheRendererRefusesAndNoSongForOneThatFailsToLoad) {
  for (const char* refused : {"bpm: 0\nlength: 1\n", "bpm: 120\nlength: -1\n", "bpm: 120\nlength: 20000\n"}) {
    // Held as const, so indexing a null song would throw. A refused song must therefore be present
    // with its frames null, unlike one that fails to load.
    const json file = ReportOf(refused);
    EXPECT_TRUE(file["song"]["frames"].is_null()) << refused;
    EXPECT_EQ(file["diagnostics"][0]["severity"], "error") << refused;
  }
  // At 120 beats a minute a beat is 22050 frames, so the four beats of one bar make 88200.
  EXPECT_EQ(ReportOf("bpm: 120\nlength: 1\ntracks:\n  - pan: 2\n")["song"]["frames"], 88200)
      << "a refused pan leaves the song's length as it is";
  EXPECT_TRUE(ReportOf("bpm: x\n")["song"].is_null());
  // An empty song loads and has a length of zero frames, not null as for the songs refused above.
  EXPECT_EQ(ReportOf("")["song"]["frames"], 0);
}

TEST(JsonReport, ShowsBytesThatAreNotUtf8AsReplacementCharacters) {
  const json file = ReportOf("name: \"caf\\xE9\"\nbpm: 120\nlength: 1\nBpm: \xFF\n");
  EXPECT_EQ(file["diagnostics"][0]["text"], "invalid leading UTF-8 octet");
  const json song = ReportOf("name: \"caf\\xE9\"\nbpm: 120\nlength: 1\n")["song"];
  EXPECT_EQ(song["name"], "caf\xC3\xA9") << "an escape is a character, written as UTF-8";
  TempDir dir;
  const std::string path = dir.WriteFile("caf\xE9\xFF.yaml", "bpm: 120\nlength: 1\n");
  // E9 announces a three-byte character, but FF cannot continue one, so each byte is replaced
  // separately by EF BF BD, the UTF-8 form of U+FFFD.
  EXPECT_EQ(CheckJson({path})["files"][0]["file"], dir.Join("caf\xEF\xBF\xBD\xEF\xBF\xBD.yaml"))
      << "one replacement character for each byte that begins no character";
}

// The report is ASCII alone: what the song and the file name hold (DEL, a
// C1 control, a line separator, a line break) is escaped by JSON's own
// rules, and reads back as written.
TEST(JsonReport, CarriesNoControlCharacterOfTheSong) {
  TempDir dir;
  // Four characters of one, two, three and four bytes in UTF-8: U+007F, U+009B, U+2028 and
  // U+1F3B5. The song writes them as YAML escapes, so this is what its name becomes once read.
  const std::string odd = "\x7F\xC2\x9B\xE2\x80\xA8\xF0\x9F\x8E\xB5";
  const std::string path = dir.WriteFile("new\nline.yaml", "name: \"\\x7F\\u009B\\u2028\\U0001F3B5\"\nbpm: 120\nlength: 1\n"
                                                         "tracks:\n  - {instrument: \"\\u009B\", pattern: [\"\\x7F\"]}\n");
  const std::string out = Check({"-format=json", path}).out;
  for (const char c : out) {
    // A byte from 0x80 up fails whether char is signed or not: it is either negative or above
    // 0x7F. The cast prints such a byte as 194, say, and not as -62.
    EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 0x7F)) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  const json file = json::parse(out)["files"][0];
  EXPECT_EQ(file["file"], path);
  EXPECT_EQ(file["song"]["name"], odd);
  EXPECT_EQ(file["song"]["tracks"][0]["instrument"], "\xC2\x9B");
  EXPECT_EQ(file["song"]["tracks"][0]["pattern"][0]["text"], "\x7F");
  // The diagnostic spells the character as a backslash, a u and four hex digits, and that spelling
  // remains after the JSON is parsed. The instrument field above reads back as the character
  // itself.
  EXPECT_EQ(file["diagnostics"][0]["text"],
            "instrument \"\\u009b\" is not sine, square, saw or triangle: the track is silent");
}

TEST(JsonReport, RefusesAnUnknownFormat) {
  const testing::Capture out;
  const testing::Capture err;
  // Called directly because Check expects an empty standard error. The refusal must come first
  // there, and the rest of the usage text is left open.
  EXPECT_EQ(RunCheck({"vorlo-check", "-format=xml", "song.yaml"}, out.stream(), err.stream()), 2);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(err.Text().starts_with("invalid value \"xml\" for -format: text or json\nUsage: ")) << err.Text();
}

}  // namespace
}  // namespace vorlo::check
