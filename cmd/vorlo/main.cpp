// vorlo: renders a song file into a 16-bit stereo WAV file.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "cmd/vorlo/output_name.h"
#include "lib/audio/generator.h"
#include "lib/audio/wav_writer.h"
#include "lib/config/parser.h"
#include "lib/platform/file_error.h"
#include "lib/platform/flag_set.h"
#include "lib/platform/format.h"
#include "lib/platform/fs.h"
#include "lib/platform/log.h"

namespace {

using vorlo::platform::Fatal;
using vorlo::platform::Log;

constexpr mode_t kDirectoryMode = 0755;

void EnsureOutputDirectory(const std::string& outputDir) {
  if (auto error = vorlo::platform::MkdirAll(outputDir, kDirectoryMode)) {
    Fatal("Failed to create output directory: " + error->text);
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
    return vorlo::Error{"not enough memory"};
  }
}

void Render(const vorlo::schema::Song& song, const std::string& outputDir) {
  const vorlo::audio::Generator generator = vorlo::audio::NewGenerator();
  const auto start = std::chrono::steady_clock::now();

  Log("Starting audio generation...");
  auto generated = WithinMemory([&] { return generator.Generate(song); });
  if (!generated.ok()) Fatal("Failed to generate audio: " + generated.error().text);
  vorlo::audio::MixBuffer& audioData = generated.value();
  Log("Generated " + std::to_string(audioData.size()) + " samples (" +
      vorlo::platform::FormatFixed(static_cast<double>(audioData.size()) / 88200.0, 2) +
      " seconds)\n");

  vorlo::audio::Normalize(audioData);
  const std::string safeName = vorlo::SafeFileName(song.Name);
  EnsureOutputDirectory(outputDir);
  const std::string outputPath = vorlo::platform::JoinPath(outputDir, safeName + ".wav");

  Log("Writing WAV file to: " + outputPath + "\n");
  if (auto error = WithinMemory([&] { return generator.WriteWAV(outputPath, audioData); })) {
    Fatal("Failed to write WAV file: " + error->text);
  }

  auto check = vorlo::platform::Stat(outputPath);
  if (!check.ok() && vorlo::platform::IsNotExist(check.error())) {
    Fatal("Failed to verify output file was created: " + check.error().text);
  }
  auto sized = vorlo::platform::Stat(outputPath);
  if (!sized.ok()) Fatal("Failed to verify output file was created: " + sized.error().text);
  const double elapsed = SecondsSince(start);

  Log("Success! Generated '" + song.Name + "' in " + vorlo::platform::FormatFixed(elapsed, 3) +
      "s\nFile size: " + std::to_string(sized.value().size) + " bytes\nOutput: " + outputPath + "\n");
}

// A closed standard stream would give its number to the next file opened,
// and log entries would then land in the song or the WAV file; /dev/null
// holds each such place instead.
void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", O_RDWR);
    if (held > STDERR_FILENO) ::close(held);
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldStandardStreams();
  const std::string programName = argc > 0 && argv[0] != nullptr ? argv[0] : "vorlo";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  vorlo::platform::FlagSet flags(programName);
  flags.AddText("input", "", "Path to the YAML file containing the song definition");
  flags.AddText("output", ".", "Directory to save the generated audio file");
  flags.AddBool("help", false, "Show help message");

  const auto outcome = flags.Parse(args);
  if (outcome.kind == vorlo::platform::ParseOutcome::Kind::kError) {
    vorlo::platform::WriteToStandardError(outcome.message + "\n" + flags.Usage());
    return 2;
  }
  const std::string& inputFile = flags.Text("input");
  const std::string& outputDir = flags.Text("output");
  if (outcome.kind == vorlo::platform::ParseOutcome::Kind::kHelp || flags.Bool("help") ||
      inputFile.empty()) {
    vorlo::platform::WriteToStandardError(flags.Usage());
    return 0;
  }

  if (auto status = vorlo::platform::Stat(inputFile);
      !status.ok() && vorlo::platform::IsNotExist(status.error())) {
    Fatal("Input file does not exist: " + inputFile);
  }
  EnsureOutputDirectory(outputDir);

  Log("Loading song from: " + inputFile + "\n");
  auto loaded = WithinMemory([&] { return vorlo::config::LoadSong(inputFile); });
  if (!loaded.ok()) Fatal("Failed to load song: " + loaded.error().text);
  const vorlo::schema::Song& song = loaded.value();
  Log("Successfully loaded song: " + song.Name + " (BPM: " + std::to_string(song.BPM) +
      ", Length: " + std::to_string(song.Length) + " bars)");

  Render(song, outputDir);
  return 0;
}
