#include "cmd/vorlo/run.h"

#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/run_log.h"
#include "lib/audio/wav_writer.h"
#include "lib/config/load_song.h"
#include "lib/platform/file_error.h"
#include "lib/platform/flag_set.h"
#include "lib/platform/fs.h"
#include "lib/platform/log.h"
#include "lib/platform/safe_file_name.h"

namespace vorlo {
namespace {

using platform::Log;

constexpr mode_t kDirectoryMode = 0755;

// Thrown by Fatal once its entry is written; the run ends with status 1
// where it catches it.
struct FatalEntry {};

// The entry is `message` and `detail` as one, written without being built,
// so a failure is reported even when no memory is left.
[[noreturn]] void Fatal(std::string_view message, std::string_view detail = {}) {
  Log(message, detail);
  throw FatalEntry{};
}

// The steps that can need much memory say so in their own entries; this is
// for the rest of the run's texts.
constexpr std::string_view kOutOfMemory = "Run stopped: not enough memory";

void EnsureOutputDirectory(const std::string& outputDir) {
  if (auto error = platform::MkdirAll(outputDir, kDirectoryMode)) {
    Fatal("Failed to create output directory: ", error->text);
  }
}

// Seconds since `start`, split into whole seconds and a remainder so that
// long runs keep their nanoseconds.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - start).count();
  constexpr int64_t kPerSecond = 1000000000;
  return static_cast<double>(nanos / kPerSecond) +
         static_cast<double>(nanos % kPerSecond) / static_cast<double>(kPerSecond);
}

// A song can need more memory than the process may have. That ends its step
// with a fatal entry like any other failure of the step, not with an abort.
template <typename Step>
auto WithinMemory(Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return Error{std::string(kNotEnoughMemory)};
  }
}

void Render(const schema::Song& song, const std::string& outputDir) {
  const audio::Generator generator = audio::NewGenerator();
  const auto start = std::chrono::steady_clock::now();

  audio::LogStarting();
  // A song whose whole mix does not fit in memory is rendered again as it
  // is written, to the same file.
  auto generated = WithinMemory([&] { return generator.Render(song); });
  if (!generated.ok()) Fatal(audio::kGenerateFailed, generated.error().text);
  audio::RenderedSong& audioData = generated.value();
  audio::LogGenerated(audioData.size());

  audio::Normalize(audioData);
  const std::string safeName = platform::SafeFileName(song.Name);
  EnsureOutputDirectory(outputDir);
  const std::string outputPath = platform::JoinPath(outputDir, safeName + ".wav");

  audio::LogWriting(outputPath);
  if (auto error = WithinMemory([&] { return generator.WriteWAV(outputPath, audioData); })) {
    Fatal(audio::kWriteFailed, error->text);
  }

  auto check = platform::Stat(outputPath);
  if (!check.ok() && platform::IsNotExist(check.error())) {
    Fatal("Failed to verify output file was created: ", check.error().text);
  }
  auto sized = platform::Stat(outputPath);
  if (!sized.ok()) Fatal("Failed to verify output file was created: ", sized.error().text);
  const double elapsed = SecondsSince(start);

  audio::LogSuccess(song.Name, elapsed, static_cast<uint64_t>(sized.value().size), outputPath);
}

// The run from the parsed options to the report; a failure ends it in Fatal.
int Run(std::string_view programName, const std::vector<std::string>& args) {
  platform::FlagSet flags{std::string(programName)};
  flags.AddText("input", "", "Path to the YAML file containing the song definition");
  flags.AddText("output", ".", "Directory to save the generated audio file");
  flags.AddBool("help", false, "Show help message");

  const auto outcome = flags.Parse(args);
  if (outcome.kind == platform::ParseOutcome::Kind::kError) {
    platform::WriteToStandardError(outcome.message + "\n" + flags.Usage());
    return 2;
  }
  const std::string& inputFile = flags.Text("input");
  const std::string& outputDir = flags.Text("output");
  if (outcome.kind == platform::ParseOutcome::Kind::kHelp || flags.Bool("help") ||
      inputFile.empty()) {
    platform::WriteToStandardError(flags.Usage());
    return 0;
  }

  if (auto status = platform::Stat(inputFile);
      !status.ok() && platform::IsNotExist(status.error())) {
    Fatal("Input file does not exist: ", inputFile);
  }
  EnsureOutputDirectory(outputDir);

  audio::LogLoading(inputFile);
  auto loaded = WithinMemory([&] { return config::LoadSong(inputFile); });
  if (!loaded.ok()) Fatal(audio::kLoadFailed, loaded.error().text);
  const schema::Song& song = loaded.value();
  audio::LogLoaded(song);

  Render(song, outputDir);
  return 0;
}

}  // namespace

int RunVorlo(const std::vector<std::string>& argv, platform::OutputStream /*out*/, platform::OutputStream err) {
  const platform::LogTo log(err);
  try {
    const std::string programName = argv.empty() ? "vorlo" : argv.front();
    return Run(programName, std::vector<std::string>(argv.begin() + (argv.empty() ? 0 : 1), argv.end()));
  } catch (const FatalEntry&) {
    return 1;
  } catch (const std::bad_alloc&) {
    Log(kOutOfMemory);
    return 1;
  }
}

}  // namespace vorlo
