// The C API as a program linked to libvorlo.so sees it: the same bytes as
// vorlo's files, the same diagnostics as vorlo-check, statuses for every
// misuse, and nothing shared between callers on different threads.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <sstream>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "include/vorlo/vorlo.h"
#include "lib/check/json_report.h"
#include "lib/check/song_check.h"
#include "tests/support/log_lines.h"
#include "tests/support/run_in_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo {
namespace {

using testing::ReadWholeFile;
using testing::SourcePath;
using testing::TempDir;

// Owners for the handles, so that a failed assertion frees them too.
struct SongFree {
  void operator()(vorlo_song* song) const { vorlo_song_free(song); }
};
struct AudioFree {
  void operator()(vorlo_audio* audio) const { vorlo_audio_free(audio); }
};
struct DiagnosticsFree {
  void operator()(vorlo_diagnostics* list) const { vorlo_diagnostics_free(list); }
};
struct ContextFree {
  void operator()(vorlo_context* context) const { vorlo_context_free(context); }
};
struct ReportFree {
  void operator()(char* json) const { vorlo_report_free(json); }
};
using Song = std::unique_ptr<vorlo_song, SongFree>;
using Audio = std::unique_ptr<vorlo_audio, AudioFree>;
using Diagnostics = std::unique_ptr<vorlo_diagnostics, DiagnosticsFree>;
using Context = std::unique_ptr<vorlo_context, ContextFree>;
using Report = std::unique_ptr<char, ReportFree>;

// The owner takes the buffer before the copy is made, so it is freed on return. A null report
// becomes an empty string, since building a std::string from null is undefined.
std::string ReportJson(const vorlo_song* song) {
  char* json = nullptr;
  EXPECT_EQ(vorlo_song_report_json(song, &json), VORLO_OK);
  const Report report(json);
  return report ? std::string(report.get()) : std::string();
}

// The handle is wrapped whatever the status, because a song that fails to load still has one, with
// its error and diagnostics. The name "song.yaml" is what formatted diagnostics start with.
Song LoadText(const std::string& text, vorlo_status expected = VORLO_OK) {
  vorlo_song* song = nullptr;
  EXPECT_EQ(vorlo_song_load_text(nullptr, text.data(), text.size(), "song.yaml", &song), expected);
  return Song(song);
}

std::string Header(uint64_t frames) {
  uint8_t header[VORLO_WAV_HEADER_BYTES];
  EXPECT_EQ(vorlo_wav_header(frames, header), VORLO_OK);
  return std::string(reinterpret_cast<const char*>(header), sizeof header);
}

// Views the samples in the host's byte order, which equals the WAV file's on a little-endian
// machine. A frame holds one sample for each channel, so the length is frames × channels × 2
// bytes.
std::string Bytes(const int16_t* samples, uint64_t frames) {
  return std::string(reinterpret_cast<const char*>(samples), frames * VORLO_CHANNELS * sizeof(int16_t));
}

// The WAV file's bytes from a render into memory.
std::string RenderedFile(const vorlo_song* song, const vorlo_context* context = nullptr) {
  vorlo_audio* made = nullptr;
  EXPECT_EQ(vorlo_render(context, song, &made), VORLO_OK);
  const Audio audio(made);
  // EXPECT_EQ lets the function run on after a failed render, so a null result has to be caught
  // before it is read.
  if (!audio) return {};
  EXPECT_EQ(vorlo_audio_rate(audio.get()), 44100u);
  return Header(vorlo_audio_frames(audio.get())) + Bytes(vorlo_audio_samples(audio.get()), vorlo_audio_frames(audio.get()));
}

// What TakeBlock gathers over one render. A test sets `blockFrames` to the size it asks for, and
// `stopAfter` where the render is to end early; the default is too large to be reached.
struct Stream {
  std::string bytes;
  size_t blocks = 0;
  size_t stopAfter = SIZE_MAX;
  size_t wrongSize = 0;  // blocks other than the last that were not of the asked size
  size_t blockFrames = 0;
  size_t lastFrames = 0;
};

// Each call judges the block before it, since a block is known not to be the last once another
// arrives. With 88200 frames in blocks of 1000, the 88 full blocks are judged and the final 200
// frames are not. The bytes are kept before the stop is decided, so the block that stops the
// render is counted too.
vorlo_status TakeBlock(void* user, const int16_t* samples, size_t frames) {
  auto& stream = *static_cast<Stream*>(user);
  if (stream.blocks > 0 && stream.lastFrames != stream.blockFrames) ++stream.wrongSize;
  stream.bytes += Bytes(samples, frames);
  stream.lastFrames = frames;
  return ++stream.blocks >= stream.stopAfter ? VORLO_STOPPED : VORLO_OK;
}

// vorlo's own file for the song at `path`, rendered in this process.
std::string VorloFile(const std::string& path) {
  TempDir out;
  const auto run = testing::RunInProcess({"-input", path, "-output", out.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  DIR* dir = opendir(out.path().c_str());
  std::string file;
  // The program derives the file's name from the song's, so the file is found by listing the fresh
  // directory. The leading dot rules out "." and "..".
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') file = out.Join(entry->d_name);
  }
  closedir(dir);
  return ReadWholeFile(file);
}

std::vector<std::string> Songs() {
  std::vector<std::string> songs;
  std::ifstream table(SourcePath("tests/golden/golden.tsv"));
  for (std::string line; std::getline(table, line);) {
    // The song's path is the first column; a line without a tab is taken whole, as find then gives
    // npos.
    if (!line.empty() && line[0] != '#') songs.push_back(line.substr(0, line.find('\t')));
  }
  return songs;
}

class EverySong : public ::testing::TestWithParam<std::string> {};

// The file call, the render into memory and the stream in blocks of any size
// all give vorlo's bytes.
TEST_P(EverySong, GivesVorloBytesEveryWay) {
  const std::string path = SourcePath(GetParam());
  const std::string expected = VorloFile(path);
  vorlo_song* loaded = nullptr;
  ASSERT_EQ(vorlo_song_load_file(nullptr, path.c_str(), &loaded), VORLO_OK);
  const Song song(loaded);

  TempDir out;
  ASSERT_EQ(vorlo_render_wav(nullptr, song.get(), out.Join("song.wav").c_str()), VORLO_OK);
  EXPECT_EQ(ReadWholeFile(out.Join("song.wav")), expected) << "file call";
  EXPECT_EQ(RenderedFile(song.get()), expected) << "into memory";

  uint64_t frames = 0;
  ASSERT_EQ(vorlo_song_frames(song.get(), &frames), VORLO_OK);
  // Sized to the exact frame count, so this also checks that a buffer with no room to spare is
  // accepted.
  std::vector<int16_t> own(frames * VORLO_CHANNELS);
  uint64_t rendered = 0;
  ASSERT_EQ(vorlo_render_into(nullptr, song.get(), own.data(), frames, &rendered), VORLO_OK);
  // The header is made from the count the call reported, so a wrong `rendered` shows up even where
  // the samples are right.
  EXPECT_EQ(Header(rendered) + Bytes(own.data(), rendered), expected) << "into the caller's buffer";

  // One frame is the smallest block, 777 is unlikely to divide a song evenly, 0 asks for the
  // default size, and 4194304 frames, about 95 seconds at 44100 Hz, put a shorter song into a
  // single block.
  for (const size_t blockFrames : {size_t{1}, size_t{777}, size_t{0}, size_t{1} << 22}) {
    Stream stream;
    // A request of 0 is expected to give blocks of 4096 frames; TakeBlock needs the real size to
    // compare with.
    stream.blockFrames = blockFrames == 0 ? 4096 : blockFrames;
    ASSERT_EQ(vorlo_render_stream(nullptr, song.get(), blockFrames, TakeBlock, &stream), VORLO_OK);
    EXPECT_EQ(Header(frames) + stream.bytes, expected) << "stream in blocks of " << blockFrames;
    EXPECT_EQ(stream.wrongSize, 0u) << "blocks of " << blockFrames;
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, EverySong, ::testing::ValuesIn(Songs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must differ. "songs/my-tune.yaml" becomes "my_tune"; a path
                           // without a slash is kept from its start, because npos + 1 is 0.
                           std::string name = info.param.substr(info.param.rfind('/') + 1);
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) {
                             // The cast matters for bytes above 127: isalnum is undefined for a
                             // negative char.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// One bar of four beats at 120 BPM lasts 2 seconds, so this song has 88200 frames. Other tests
// count on that number, on its lack of faults and on the name "Hello", so a change here reaches
// them.
constexpr const char* kHello = R"(name: Hello
bpm: 120
length: 1
tracks:
  - name: tune
    instrument: sine
    volume: 0.5
    pan: 0
    pattern: [C4, E4, G4, C5]
)";

TEST(Load, TextLoadsAsTheFileDoes) {
  TempDir dir;
  const std::string path = dir.WriteFile("hello.yaml", kHello);
  vorlo_song* fromFile = nullptr;
  ASSERT_EQ(vorlo_song_load_file(nullptr, path.c_str(), &fromFile), VORLO_OK);
  const Song file(fromFile);
  const Song text = LoadText(kHello);
  EXPECT_STREQ(vorlo_song_name(text.get()), "Hello");
  // A song without a fault has a null error, not an empty text.
  EXPECT_EQ(vorlo_song_error(text.get()), nullptr);
  EXPECT_EQ(RenderedFile(text.get()), RenderedFile(file.get()));
  EXPECT_EQ(RenderedFile(text.get()), VorloFile(path));
}

// A song of no frames gives vorlo's file of a header alone, and a stream
// of no blocks.
TEST(Load, SongOfNoFramesGivesTheHeaderAlone) {
  TempDir dir;
  const std::string text = "name: Empty\nbpm: 120\nlength: 0\ntracks: []\n";
  const Song song = LoadText(text);
  EXPECT_EQ(RenderedFile(song.get()), VorloFile(dir.WriteFile("empty.yaml", text)));
  Stream stream;
  ASSERT_EQ(vorlo_render_stream(nullptr, song.get(), 0, TakeBlock, &stream), VORLO_OK);
  EXPECT_EQ(stream.blocks, 0u);
}

// The file name and the checker's report of a loaded song, text or file,
// are what vorlo writes and what vorlo-check prints for the file.
TEST(Load, FileNameAndReportAreThePrograms) {
  TempDir dir;
  // SafeFileName turns this name into "Ünï-cødé- ½-": the slash, colon and question mark are
  // replaced, while ½ counts as a number and stays. The unknown instrument and the unreadable H9
  // give the report something to say without stopping the run, which must exit with 0.
  const std::string text = "name: \"Ünï/cødé: ½?\"\nbpm: 120\nlength: 1\ntracks:\n  - name: t\n"
                           "    instrument: piano\n    volume: 1\n    pan: 0\n    pattern: [C4, ., H9]\n";
  const std::string path = dir.WriteFile("named.yaml", text);
  vorlo_song* loaded = nullptr;
  // The path is passed as the text's name, so that the report made from memory can equal the one
  // the checker makes for the file.
  ASSERT_EQ(vorlo_song_load_text(nullptr, text.data(), text.size(), path.c_str(), &loaded), VORLO_OK);
  const Song song(loaded);

  const auto run = testing::RunInProcess({"-input", path, "-output", dir.Join("out")});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  DIR* out = opendir(dir.Join("out").c_str());
  // All the names are collected, so that a second file would fail the size check below and not be
  // overlooked.
  std::vector<std::string> written;
  while (const dirent* entry = readdir(out)) {
    if (entry->d_name[0] != '.') written.emplace_back(entry->d_name);
  }
  closedir(out);
  ASSERT_EQ(written.size(), 1u);
  // Asserted first, because comparing a null pointer with a std::string is undefined.
  ASSERT_NE(vorlo_song_file_name(song.get()), nullptr);
  EXPECT_EQ(vorlo_song_file_name(song.get()), written[0]);

  const std::string json = ReportJson(song.get());
  EXPECT_EQ(json, check::JsonReportOf(path, check::CheckSong(path, config::MarkDetail::Spans)));
  // The warnings, spans and entries are in it, not the diagnostics alone.
  for (const char* part : {"\"severity\": \"warning\"", "\"span\": {", "\"readable\": false", "\"tracks\": ["}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
  }
}

// Songs that fail: the first fault is vorlo's text, and the diagnostics
// are vorlo-check's, line for line, with the name given for the path.
struct FailingSong {
  // Also the name of the test, so it must be unique and made of letters and digits.
  const char* name;
  const char* text;
  bool loads;  // and is refused by the renderer
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it, a failure
// would show the struct's raw bytes.
void PrintTo(const FailingSong& c, std::ostream* os) { *os << c.name; }

class Failing : public ::testing::TestWithParam<FailingSong> {};

// Takes one bad song through the library, the program and the checker, and requires them to agree
// on the first fault, on the stage that failed, on the report and on the list of diagnostics with
// and without warnings.
TEST_P(Failing, SaysWhatVorloAndTheCheckerSay) {
  const FailingSong& c = GetParam();
  TempDir dir;
  const std::string path = dir.WriteFile("bad.yaml", c.text);
  vorlo_song* loaded = nullptr;
  ASSERT_EQ(vorlo_song_load_file(nullptr, path.c_str(), &loaded), c.loads ? VORLO_OK : VORLO_ERROR_LOAD);
  const Song song(loaded);
  // Even a failed load hands back a song, and the rest of the test reads the error and diagnostics
  // from it.
  ASSERT_NE(song, nullptr);

  const auto run = testing::RunInProcess({"-input", path, "-output", dir.Join("out")});
  ASSERT_EQ(run.exitStatus, 1);
  const char* error = vorlo_song_error(song.get());
  ASSERT_NE(error, nullptr);
  // The program's prefix tells which stage stopped it. The line break in the search pins the end
  // of the message, so a library text that is cut short does not pass.
  const std::string prefix = c.loads ? "Failed to generate audio: " : "Failed to load song: ";
  EXPECT_NE(run.standardError.find(prefix + error + "\n"), std::string::npos) << run.standardError;

  vorlo_audio* audio = nullptr;
  EXPECT_EQ(vorlo_render(nullptr, song.get(), &audio),
            c.loads ? VORLO_ERROR_REFUSED : VORLO_ERROR_NOT_LOADED);
  EXPECT_EQ(audio, nullptr);

  const check::SongReport report = check::CheckSong(path, config::MarkDetail::Spans);
  EXPECT_EQ(ReportJson(song.get()), check::JsonReportOf(path, report));
  // A file name exists for a song that loaded, even one the renderer refuses, and is null
  // otherwise.
  EXPECT_EQ(vorlo_song_file_name(song.get()) != nullptr, c.loads);
  for (const unsigned flags : {0u, VORLO_DIAGNOSTICS_WARNINGS}) {
    vorlo_diagnostics* made = nullptr;
    ASSERT_EQ(vorlo_song_diagnostics(song.get(), flags, &made), VORLO_OK);
    const Diagnostics list(made);
    std::vector<std::string> expected, got;
    // Puts a diagnostic into the same form as the loop over the library's list does: the formatted
    // line, then " | " and the suggestion if there is one.
    const auto line = [&](const check::Diagnostic& d) {
      return check::FormatDiagnostic(path, d) + (d.fix ? " | " + d.fix->text : "");
    };
    for (const check::Diagnostic& d : report.diagnostics) {
      // Skipping here leaves out the warning's notes as well, since they are added further down.
      if (flags == 0 && d.severity == check::Diagnostic::Severity::Warning) continue;
      expected.push_back(line(d));
      // The library's list is flat: the notes come right after the diagnostic they belong to, so
      // the order is compared too.
      for (const check::Diagnostic& note : d.notes) expected.push_back(line(note));
    }
    for (size_t i = 0; i < vorlo_diagnostics_count(list.get()); ++i) {
      vorlo_diagnostic d;
      ASSERT_EQ(vorlo_diagnostics_get(list.get(), i, &d), VORLO_OK);
      got.push_back(std::string(d.formatted) + (d.suggestion ? std::string(" | ") + d.suggestion : ""));
    }
    EXPECT_EQ(got, expected) << "flags " << flags;
  }
}

// The first two songs fail to load. The third loads and is then refused: an unknown instrument and
// H9 pass in the file name test above, so what stops this one is the pan of 2, outside the range
// from -1 to 1.
INSTANTIATE_TEST_SUITE_P(Songs, Failing, ::testing::Values(
    FailingSong{"Syntax", "name: [\n", false},
    FailingSong{"WrongTypes", "name: x\nbpm: fast\nlength: 1\ntracks:\n  - name: t\n    instrument: sine\n"
                "    volume: 1\n    pan: 0\n    pattern: [C4]\n    lop: true\n", false},
    FailingSong{"Refused", "name: x\nbpm: 120\nlength: 1\ntracks:\n  - name: t\n    instrument: sinus\n"
                "    volume: 1\n    pan: 2\n    pattern: [C4, H9]\n", true}),
    [](const ::testing::TestParamInfo<FailingSong>& info) { return std::string(info.param.name); });

TEST(Load, WarningsOnRequestCarryTheirPlaceAndSuggestion) {
  const Song song = LoadText("name: x\nbpm: 120\nlength: 1\ntracks:\n  - name: t\n    instrument: sine\n"
                             "    volume: 1\n    pan: 0\n    pattern: [C4]\n    lop: true\n");
  vorlo_diagnostics* made = nullptr;
  ASSERT_EQ(vorlo_song_diagnostics(song.get(), 0, &made), VORLO_OK);
  Diagnostics list(made);
  EXPECT_EQ(vorlo_diagnostics_count(list.get()), 0u);
  ASSERT_EQ(vorlo_song_diagnostics(song.get(), VORLO_DIAGNOSTICS_WARNINGS, &made), VORLO_OK);
  // `made` was overwritten by the second call, but `list` still owned the first list and frees it
  // here.
  list.reset(made);
  ASSERT_EQ(vorlo_diagnostics_count(list.get()), 1u);
  vorlo_diagnostic d;
  ASSERT_EQ(vorlo_diagnostics_get(list.get(), 0, &d), VORLO_OK);
  EXPECT_EQ(d.severity, VORLO_SEVERITY_WARNING);
  EXPECT_EQ(d.line, 10u);
  EXPECT_EQ(d.column, 5u);
  ASSERT_NE(d.suggestion, nullptr);
  EXPECT_STREQ(d.suggestion, "loop");
  EXPECT_STREQ(d.formatted, "song.yaml:10: warning: unknown key \"lop\" in a track is ignored; did you mean \"loop\"?");
}

TEST(Load, MissingFileIsALoadFaultWithItsText) {
  vorlo_song* loaded = nullptr;
  ASSERT_EQ(vorlo_song_load_file(nullptr, "/nonexistent/song.yaml", &loaded), VORLO_ERROR_LOAD);
  const Song song(loaded);
  EXPECT_STREQ(vorlo_song_error(song.get()), "open /nonexistent/song.yaml: no such file or directory");
  vorlo_diagnostics* made = nullptr;
  ASSERT_EQ(vorlo_song_diagnostics(song.get(), 0, &made), VORLO_OK);
  const Diagnostics list(made);
  ASSERT_EQ(vorlo_diagnostics_count(list.get()), 1u);
  vorlo_diagnostic d;
  ASSERT_EQ(vorlo_diagnostics_get(list.get(), 0, &d), VORLO_OK);
  // A fault of the whole file has no line, so the severity follows the path directly, unlike
  // "song.yaml:10: warning:" above.
  EXPECT_STREQ(d.formatted, "/nonexistent/song.yaml: error: open /nonexistent/song.yaml: no such file or directory");
}

struct Log {
  std::vector<std::string> entries;
};

// Copies the entry by its length, so neither a terminating null nor the lifetime of the library's
// text matters.
void Collect(void* user, const char* text, size_t length) {
  static_cast<Log*>(user)->entries.emplace_back(text, length);
}

// The lines of the entries, without the time the success line reports.
std::vector<std::string> LinesOf(const std::vector<std::string>& entries) {
  // Entries are split into lines because one entry may hold several, while the program's output is
  // compared line by line.
  std::vector<std::string> lines;
  for (const std::string& entry : entries) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("!! ")) line.erase(0, 3);  // a later line of an entry carries no date
      // The last " in " is searched for, so an earlier one, as in a song's name, stays. A success
      // line without any would throw, as erase would get npos. The marker above must be gone
      // first, or the test for "Success! " would miss the line.
      if (line.starts_with("Success! ")) line.erase(line.rfind(" in "));
      lines.push_back(line);
    }
  }
  return lines;
}

// Loading and rendering into a file log what vorlo's run logs for the same
// song and file, line for line; a song that does not load, what vorlo logs
// before it stops.
TEST(Log, EntriesAreVorlosRun) {
  for (const char* text : {kHello, "name: [\n"}) {
    TempDir dir;
    const std::string path = dir.WriteFile("song.yaml", text);
    // The run comes first because it creates the "out" directory that the library writes into
    // below.
    const auto run = testing::RunInProcess({"-input", path, "-output", dir.Join("out")});
    const std::vector<std::string> vorlo = LinesOf(testing::LogLines(run.standardError));

    vorlo_context* made = nullptr;
    ASSERT_EQ(vorlo_context_new(&made), VORLO_OK);
    const Context context(made);
    Log log;
    vorlo_context_set_log(context.get(), Collect, &log);
    vorlo_song* loaded = nullptr;
    // The load and the render share one context, so their entries land in one log, in the order in
    // which the program prints them.
    const vorlo_status status = vorlo_song_load_file(context.get(), path.c_str(), &loaded);
    const Song song(loaded);
    if (status == VORLO_OK) {
      // The program's own path for this song, since the log names the file; another name would
      // make the lines differ.
      ASSERT_EQ(vorlo_render_wav(context.get(), song.get(), dir.Join("out/Hello.wav").c_str()), VORLO_OK);
    }
    EXPECT_EQ(LinesOf(log.entries), vorlo) << text;
  }
}

// The render writes no file of its own, so a write error coming back from it must be the
// callback's.
vorlo_status StopAtOnce(void*, const int16_t*, size_t) { return VORLO_ERROR_WRITE; }

// Every misuse has its status, and nothing is left to free after one.
TEST(Statuses, BadArguments) {
  const Song song = LoadText(kHello);
  const Song unloaded = LoadText("name: [", VORLO_ERROR_LOAD);
  // The outputs start as a non-null value that is never dereferenced. A call that fails without
  // clearing its output would leave the 1 in place and be seen; with null to begin with, it would
  // not.
  vorlo_audio* audio = reinterpret_cast<vorlo_audio*>(1);
  vorlo_song* none = reinterpret_cast<vorlo_song*>(1);
  vorlo_diagnostics* list = nullptr;
  vorlo_diagnostic d;
  uint64_t frames = 0;
  int16_t small[8];
  uint8_t header[VORLO_WAV_HEADER_BYTES];

  EXPECT_EQ(vorlo_song_load_file(nullptr, nullptr, &none), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(vorlo_song_load_file(nullptr, "x.yaml", nullptr), VORLO_ERROR_ARGUMENT);
  // A null text is tried with a length of 3, so that it cannot pass for an empty song.
  EXPECT_EQ(vorlo_song_load_text(nullptr, nullptr, 3, "x", &none), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_song_load_text(nullptr, "a", 1, nullptr, &none), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_render(nullptr, nullptr, &audio), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(audio, nullptr);
  EXPECT_EQ(vorlo_render(nullptr, song.get(), nullptr), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_render(nullptr, unloaded.get(), &audio), VORLO_ERROR_NOT_LOADED);
  EXPECT_EQ(vorlo_song_frames(unloaded.get(), &frames), VORLO_ERROR_NOT_LOADED);
  // The capacity of 4 frames matches the 8 samples of `small`. The refusal still reports the size
  // needed: 4 beats × 0.5 s × 44100 = 88200 frames.
  EXPECT_EQ(vorlo_render_into(nullptr, song.get(), small, 4, &frames), VORLO_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(frames, 88200u);
  // `frames` now holds the full 88200, so the null buffer is the one thing wrong with this call.
  EXPECT_EQ(vorlo_render_into(nullptr, song.get(), nullptr, frames, &frames), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_render_into(nullptr, song.get(), small, 4, nullptr), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_render_stream(nullptr, song.get(), 0, nullptr, nullptr), VORLO_ERROR_ARGUMENT);
  // SIZE_MAX frames would overflow once multiplied by the channels. The call must be refused
  // before a block is delivered, because TakeBlock would dereference the null user pointer.
  EXPECT_EQ(vorlo_render_stream(nullptr, song.get(), SIZE_MAX, TakeBlock, nullptr), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_render_stream(nullptr, unloaded.get(), 0, TakeBlock, nullptr), VORLO_ERROR_NOT_LOADED);
  EXPECT_EQ(vorlo_render_wav(nullptr, song.get(), nullptr), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_render_wav(nullptr, song.get(), "/nonexistent/x.wav"), VORLO_ERROR_WRITE);
  EXPECT_EQ(vorlo_audio_write_wav(nullptr, nullptr, "x.wav"), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_song_diagnostics(song.get(), 2, &list), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_song_diagnostics(nullptr, 0, &list), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(vorlo_song_diagnostics(song.get(), 0, &list), VORLO_OK);
  // The song has no faults, so its list is valid but empty, and even index 0 is out of range.
  EXPECT_EQ(vorlo_diagnostics_get(list, 0, &d), VORLO_ERROR_ARGUMENT);
  vorlo_diagnostics_free(list);
  char* json = reinterpret_cast<char*>(1);
  EXPECT_EQ(vorlo_song_report_json(nullptr, &json), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(json, nullptr);
  EXPECT_EQ(vorlo_song_report_json(song.get(), nullptr), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_song_file_name(nullptr), nullptr);
  // The largest count a WAV header can express. Its RIFF size is 36 bytes plus 4 for each frame:
  // 1073741814 frames give 4294967292, which fits in 32 bits, and one more gives 4294967296, which
  // does not.
  EXPECT_EQ(vorlo_wav_header(1073741814, header), VORLO_OK);
  EXPECT_EQ(vorlo_wav_header(1073741815, header), VORLO_ERROR_TOO_LARGE);
  EXPECT_EQ(vorlo_context_set_threads(nullptr, 1), VORLO_ERROR_ARGUMENT);
  EXPECT_EQ(vorlo_context_new(nullptr), VORLO_ERROR_ARGUMENT);
  // A stream's callback stops the render with its own status.
  EXPECT_EQ(vorlo_render_stream(nullptr, song.get(), 0, StopAtOnce, nullptr), VORLO_ERROR_WRITE);
  // Freeing null is allowed for each kind of handle, so callers need no check of their own.
  vorlo_song_free(nullptr);
  vorlo_audio_free(nullptr);
  vorlo_diagnostics_free(nullptr);
  vorlo_report_free(nullptr);
  vorlo_context_free(nullptr);
}

TEST(Statuses, EachHasItsOwnText) {
  std::set<std::string> texts;
  // Relies on the statuses being numbered from 0 without gaps, with VORLO_ERROR_INTERNAL last. The
  // set drops duplicates, so two statuses sharing a text make it smaller than expected. A status
  // added after the last one would not be covered.
  for (int status = VORLO_OK; status <= VORLO_ERROR_INTERNAL; ++status) {
    texts.insert(vorlo_status_text(static_cast<vorlo_status>(status)));
  }
  EXPECT_EQ(texts.size(), static_cast<size_t>(VORLO_ERROR_INTERNAL) + 1);
  EXPECT_STREQ(vorlo_status_text(VORLO_ERROR_NO_MEMORY), "not enough memory");
  EXPECT_STREQ(vorlo_version(), "0.1.0");
}

TEST(Stream, StopsAtTheBlockThatSaysSo) {
  const Song song = LoadText(kHello);
  Stream stream;
  stream.blockFrames = 1000;
  stream.stopAfter = 3;
  // The whole song would take 89 blocks of 1000 frames. A count of exactly 3 shows that no block
  // is delivered after the callback has said stop.
  EXPECT_EQ(vorlo_render_stream(nullptr, song.get(), 1000, TakeBlock, &stream), VORLO_STOPPED);
  EXPECT_EQ(stream.blocks, 3u);
}

// A song of `minutes` minutes at `bpm`, three tracks.
std::string LongSong(int bpm, int minutes) {
  // The length is in bars of four beats: 100 BPM for 1 minute is 100 beats, or 25 bars. The
  // division drops any remainder, so bpm × minutes should be a multiple of 4 for the song to last
  // the full time.
  return "name: Long\nbpm: " + std::to_string(bpm) + "\nlength: " + std::to_string(bpm * minutes / 4) +
         "\ntracks:\n"
         "  - {name: a, instrument: saw, volume: 0.5, pan: -0.5, pattern: [C3, E3, G3, .], loop: true}\n"
         "  - {name: b, instrument: square, volume: 0.3, pan: 0.5, pattern: [G4, ., B4, D5], loop: true}\n"
         "  - {name: c, instrument: triangle, volume: 0.4, pan: 0, pattern: [C5, D5], loop: true}\n";
}

// Two threads, each with its own context and log, render again and again:
// each gets its own song's bytes and entries every time, and nothing
// reaches standard error.
TEST(Threads, TwoSongsAtOnceKeepTheirBytesAndLogs) {
  constexpr int kRounds = 20;
  // The tempos differ, so that bytes or entries mixed up between the threads cannot match by
  // chance.
  const std::string texts[2] = {LongSong(100, 1), LongSong(140, 1)};
  std::string alone[2];
  // The reference bytes are made one after the other, before any other thread of this test runs.
  for (int i = 0; i < 2; ++i) alone[i] = RenderedFile(LoadText(texts[i]).get());

  TempDir dir;
  const std::string errors = dir.Join("stderr");
  // The redirection is done on the descriptor itself, so writes that go straight to its number are
  // caught too. The duplicate keeps the real stream for later.
  const int saved = dup(STDERR_FILENO);
  const int capture = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(capture, STDERR_FILENO);
  // Each thread touches just the element of its own index here and in `logs`, so no lock is
  // needed; both are read after the join.
  int wrongBytes[2] = {0, 0};
  Log logs[2];
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
      threads.emplace_back([&, i] {
        vorlo_context* made = nullptr;
        // In a thread's lambda, a failed ASSERT returns from the lambda alone; the other thread
        // and the checks below still run.
        ASSERT_EQ(vorlo_context_new(&made), VORLO_OK);
        const Context context(made);
        vorlo_context_set_log(context.get(), Collect, &logs[i]);
        // Loaded without the context, so the load adds nothing to this thread's log and the
        // expected entries start with the first render.
        const Song song = LoadText(texts[i]);
        const std::string unwritable = "/nonexistent/" + std::to_string(i) + ".wav";
        for (int round = 0; round < kRounds; ++round) {
          wrongBytes[i] += RenderedFile(song.get(), context.get()) != alone[i];
          // Its last entry comes once the song is rendered.
          EXPECT_EQ(vorlo_render_wav(context.get(), song.get(), unwritable.c_str()), VORLO_ERROR_WRITE);
        }
      });
    }
    // Both threads must be done before the descriptor is restored, or their late output would
    // escape the capture.
    for (std::thread& thread : threads) thread.join();
  }
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(capture);

  EXPECT_EQ(ReadWholeFile(errors), "");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(wrongBytes[i], 0) << "song " << i;
    // Samples per beat are 44100 × 60 / BPM: 26460 at 100 and 18900 at 140.
    const std::string first = "Generating song at " + std::string(i == 0 ? "100.0" : "140.0") +
                              " BPM, sample rate: 44100, samples per beat: " + (i == 0 ? "26460.0" : "18900.0");
    const std::string length = "Total song length: " + std::string(i == 0 ? "100.0" : "140.0") + " beats";
    // The samples are counted over both channels: 60 s × 44100 × 2 = 5292000, the same for both
    // songs.
    const std::string generated = "Generated 5292000 samples (60.00 seconds)";
    const std::string starting = "Starting audio generation...";
    const std::string unwritable = "/nonexistent/" + std::to_string(i) + ".wav";
    // A round holds the render's four entries twice, for the render into memory and for the file
    // call, which renders the song before it tries to open the file. The two entries about the
    // file then end the round.
    const std::vector<std::string> round = {
        starting, first, length, generated, starting, first, length, generated,
        "Writing WAV file to: " + unwritable,
        "Failed to write WAV file: open " + unwritable + ": no such file or directory"};
    std::vector<std::string> expected;
    for (int n = 0; n < kRounds; ++n) expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(logs[i].entries, expected) << "song " << i;
  }
}

size_t ThreadsOfThisProcess() {
  size_t count = 0;
  // Linux keeps one directory here for each thread of the process; the entries starting with a dot
  // are not threads.
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

struct ThreadWatch {
  size_t most = 0;
};

// Counts from inside the callback, while the render is under way, and keeps the highest number
// seen, since threads may start or end between blocks.
vorlo_status WatchThreads(void* user, const int16_t*, size_t) {
  auto& watch = *static_cast<ThreadWatch*>(user);
  watch.most = std::max(watch.most, ThreadsOfThisProcess());
  return VORLO_OK;
}

// With a cap of 1 a render starts no thread; without one, a long stream has
// its producers beside the caller.
TEST(Threads, CapOfOneStartsNone) {
  const Song song = LoadText(LongSong(120, 2));
  // Taken just before the renders, so threads that already exist do not count against them.
  const size_t before = ThreadsOfThisProcess();
  vorlo_context* made = nullptr;
  ASSERT_EQ(vorlo_context_new(&made), VORLO_OK);
  const Context context(made);
  ASSERT_EQ(vorlo_context_set_threads(context.get(), 1), VORLO_OK);
  ThreadWatch capped;
  ASSERT_EQ(vorlo_render_stream(context.get(), song.get(), 0, WatchThreads, &capped), VORLO_OK);
  // Equality is right because the caller's own thread is in both counts.
  EXPECT_EQ(capped.most, before);

  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no threads to compare with";
  ThreadWatch free;
  // The null context sets no cap.
  ASSERT_EQ(vorlo_render_stream(nullptr, song.get(), 0, WatchThreads, &free), VORLO_OK);
  EXPECT_GT(free.most, before);
}

#if VORLO_MEMORY_LIMITS
// The address space this process has mapped, in bytes.
rlim_t MappedBytes() {
  // The first field of statm is the total mapped size, in pages.
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Each call, given 64 MiB more than the process has mapped, says that it ran
// out of memory and returns nothing; the process goes on.
struct MemoryCase {
  const char* name;
  // The large input is built here, so the child inherits it through fork and the limit strikes the
  // call under test, not the making of its input.
  std::function<void()> prepare;  // in the parent, before the limit
  std::function<vorlo_status()> call;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class RunningOut : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(RunningOut, IsAStatus) {
  GetParam().prepare();
  // The limit applies to a whole process, so it is set in a child; the test program and its later
  // tests keep their memory.
  const pid_t child = fork();
  if (child == 0) {
    // RLIMIT_AS caps everything mapped, not new allocations alone, so the 64 MiB are added to what
    // the child already has.
    const rlim_t room = MappedBytes() + (rlim_t{64} << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    // _exit runs no exit handlers and flushes no buffers inherited from the parent, which would
    // otherwise print the parent's pending output a second time.
    _exit(GetParam().call() == VORLO_ERROR_NO_MEMORY ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only for a process that ended normally, so a crash is reported
  // here with its signal.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

const std::string& LongText() {
  // The bulk is a YAML comment of 160 MiB, well over the 64 MiB of room. Being static, it is built
  // once, by `prepare`, and merely looked up in the child.
  static const std::string text = "name: x\n#" + std::string(size_t{160} << 20, ' ') + "\n";
  return text;
}

const vorlo_song* ManyEntries() {
  // Two million notes make about 8 MB of text, while the song stays one bar long, so the size lies
  // in the pattern and not in the audio. YAML allows the comma left before the closing bracket.
  static const Song song = LoadText("name: x\nbpm: 120\nlength: 1\ntracks:\n  - {name: t, instrument: sine, "
                                    "volume: 1, pan: 0, pattern: [" + [] {
                                      std::string entries;
                                      for (int i = 0; i < 2000000; ++i) entries += "C4, ";
                                      return entries;
                                    }() + "C4]}\n");
  return song.get();
}

const vorlo_song* HourLong() {
  // 3600 s × 44100 frames × 4 bytes come to about 606 MiB of samples, far beyond the room given.
  static const Song song = LoadText(LongSong(120, 60));
  return song.get();
}

INSTANTIATE_TEST_SUITE_P(Calls, RunningOut, ::testing::Values(
    MemoryCase{"LoadText", [] { LongText(); }, [] {
      vorlo_song* song = nullptr;
      const vorlo_status status = vorlo_song_load_text(nullptr, LongText().data(), LongText().size(), "x", &song);
      // An error that still returns an object is turned into VORLO_OK, which the child reports as
      // a failure. The other cases below do the same, so each call must both name the lack of
      // memory and leave its output null.
      return song == nullptr ? status : VORLO_OK;
    }},
    MemoryCase{"Diagnostics", [] { ManyEntries(); }, [] {
      vorlo_diagnostics* list = nullptr;
      const vorlo_status status = vorlo_song_diagnostics(ManyEntries(), VORLO_DIAGNOSTICS_WARNINGS, &list);
      return list == nullptr ? status : VORLO_OK;
    }},
    MemoryCase{"Report", [] { ManyEntries(); }, [] {
      char* json = nullptr;
      const vorlo_status status = vorlo_song_report_json(ManyEntries(), &json);
      return json == nullptr ? status : VORLO_OK;
    }},
    MemoryCase{"RenderIntoMemory", [] { HourLong(); }, [] {
      vorlo_audio* audio = nullptr;
      const vorlo_status status = vorlo_render(nullptr, HourLong(), &audio);
      return audio == nullptr ? status : VORLO_OK;
    }}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace vorlo
