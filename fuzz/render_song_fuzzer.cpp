// Fuzz target: any bytes as a song file, loaded, rendered and written as a
// WAV file. Songs longer than a fraction of a second are skipped so that each
// input stays fast; what is left must render to exactly its frame count, agree
// sample by sample with a plain reference rendering, and be written whole, or
// be refused with an error.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/reference_mix.h"
#include "lib/config/song_decoder.h"
#include "lib/audio/generator.h"
#include "lib/audio/wav_writer.h"

namespace {

constexpr double kMaxFrames = 1 << 15;
constexpr double kMaxTrackFrames = 1 << 20;  // tracks × frames

// The renderer's beat grid: 60 ÷ BPM first, then × rate, then truncation.
// NaN when the song has beats but no valid tempo (the renderer refuses it).
double FrameCount(const vorlo::schema::Song& song) {
  const auto beats = static_cast<double>(song.CalculateTotalLength());
  if (song.Length == 0) return 0;
  if (song.Length < 0 || song.BPM < 1) return NAN;
  return std::trunc(beats * (60.0 / static_cast<double>(song.BPM) * vorlo::audio::SampleRate));
}

// One file in a fresh directory, rewritten by every input and removed with
// its directory when the process exits.
char outputDirectory[] = "/tmp/vorlo-fuzz-XXXXXX";

std::string OutputPathIn(const char* directory) { return std::string(directory) + "/song.wav"; }

const std::string& OutputPath() {
  static const std::string path = [] {
    if (::mkdtemp(outputDirectory) == nullptr) std::abort();
    std::atexit([] {
      ::unlink(OutputPathIn(outputDirectory).c_str());
      ::rmdir(outputDirectory);
    });
    return OutputPathIn(outputDirectory);
  }();
  return path;
}

// Every sample within rounding of the reference, or within what an edge of a
// square or saw note allows.
void ExpectReferenceMix(const vorlo::schema::Song& song, const vorlo::audio::MixBuffer& mix) {
  const vorlo::fuzz::ReferenceMix expected = vorlo::fuzz::RenderReference(song);
  for (size_t frame = 0; frame < expected.scale.size(); ++frame) {
    const double allowed = 1e-9 * expected.scale[frame] + expected.edge[frame];
    for (size_t sample = 2 * frame; sample < 2 * frame + 2; ++sample) {
      const double want = expected.samples[sample];
      if (!std::isfinite(want)) continue;  // sums beyond the range of a double
      if (!(std::abs(mix[sample] - want) <= allowed)) {
        std::fprintf(stderr, "sample %zu (frame %zu): rendered %.17g, reference %.17g\n", sample,
                     frame, mix[sample], want);
        std::abort();
      }
    }
  }
}

// The peak the mix tells must be the one a scan of it finds, for it spares
// the normalisation its own scan.
void ExpectKnownPeak(const vorlo::audio::MixBuffer& mix) {
  double scanned = 0;
  for (double sample : mix) scanned = std::abs(sample) > scanned ? std::abs(sample) : scanned;
  const std::optional<double> known = mix.knownPeak();
  if (!known || std::memcmp(&*known, &scanned, sizeof scanned) != 0) {
    std::fprintf(stderr, "known peak %.17g, scanned %.17g\n", known.value_or(-1), scanned);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto loaded = vorlo::config::detail::DecodeSong({reinterpret_cast<const char*>(data), size});
  if (!loaded.ok()) return 0;
  const vorlo::schema::Song& song = loaded.value();
  const double frames = FrameCount(song);
  // A song longer than a few limits of the WAV format (or with a length that
  // overflows) is for the renderer to refuse; those checks come before any
  // allocation, so they stay cheap.
  const bool refusable = std::isnan(frames) || frames > 1073741814.0 || song.Length > (INT64_MAX / 4);
  if (!refusable && (frames > kMaxFrames ||
                     frames * static_cast<double>(song.Tracks.size()) > kMaxTrackFrames)) {
    return 0;
  }

  const vorlo::audio::Generator generator = vorlo::audio::NewGenerator();
  auto generated = generator.Generate(song);
  if (!generated.ok()) {
    if (generated.error().text.empty()) std::abort();
    return 0;
  }
  vorlo::audio::MixBuffer& mix = generated.value();
  if (refusable || mix.size() != 2 * static_cast<size_t>(frames)) std::abort();
  ExpectReferenceMix(song, mix);
  ExpectKnownPeak(mix);

  vorlo::audio::Normalize(mix);
  ExpectKnownPeak(mix);
  if (auto error = generator.WriteWAV(OutputPath(), mix)) std::abort();
  struct stat written {};
  if (::stat(OutputPath().c_str(), &written) != 0 ||
      written.st_size != static_cast<off_t>(44 + 2 * mix.size())) {
    std::abort();
  }
  return 0;
}
