// Fuzz target: any bytes as a song file, loaded, rendered and written as a
// WAV file on each path a song may take: its whole mix in memory, and two
// passes. Songs longer than a fraction of a second are skipped so that each
// input stays fast; what is left must render to exactly its frame count, agree
// sample by sample with a plain reference rendering, and be written whole, to
// the same bytes on both paths, or be refused with the same error on both.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fuzz/reference_mix.h"
#include "lib/config/decoding/song_decoder.h"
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

using vorlo::audio::MixPath;

// A file for each path in a fresh directory, rewritten by every input and
// removed with its directory when the process exits.
char outputDirectory[] = "/tmp/vorlo-fuzz-XXXXXX";

std::string OutputPathIn(const char* directory, MixPath path) {
  return std::string(directory) + (path == MixPath::twoPass ? "/two-pass.wav" : "/whole.wav");
}

std::string OutputPath(MixPath path) {
  static const char* const directory = [] {
    if (::mkdtemp(outputDirectory) == nullptr) std::abort();
    std::atexit([] {
      ::unlink(OutputPathIn(outputDirectory, MixPath::whole).c_str());
      ::unlink(OutputPathIn(outputDirectory, MixPath::twoPass).c_str());
      ::rmdir(outputDirectory);
    });
    return outputDirectory;
  }();
  return OutputPathIn(directory, path);
}

// Writes `song` to the file of `path` and gives the file's bytes, which must
// be the header and every sample.
std::string WrittenBytes(const vorlo::audio::Generator& generator, MixPath path,
                         vorlo::audio::RenderedSong& song) {
  if (auto error = generator.WriteWAV(OutputPath(path), song)) std::abort();
  std::ifstream file(OutputPath(path), std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (bytes.size() != 44 + 2 * song.size()) std::abort();
  return bytes;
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
  auto whole = generator.Render(song, MixPath::whole);
  auto twoPass = generator.Render(song, MixPath::twoPass);
  if (whole.ok() != twoPass.ok()) {
    std::fprintf(stderr, "whole mix: %s; two passes: %s\n", whole.ok() ? "rendered" : whole.error().text.c_str(),
                 twoPass.ok() ? "rendered" : twoPass.error().text.c_str());
    std::abort();
  }
  if (!whole.ok()) {
    if (whole.error().text.empty() || whole.error().text != twoPass.error().text) std::abort();
    return 0;
  }
  vorlo::audio::MixBuffer* mix = whole.value().wholeMix();
  if (refusable || mix == nullptr || twoPass.value().wholeMix() != nullptr ||
      mix->size() != 2 * static_cast<size_t>(frames) || twoPass.value().size() != mix->size()) {
    std::abort();
  }
  ExpectReferenceMix(song, *mix);
  ExpectKnownPeak(*mix);

  vorlo::audio::Normalize(whole.value());
  ExpectKnownPeak(*mix);
  vorlo::audio::Normalize(twoPass.value());
  const std::string wholeFile = WrittenBytes(generator, MixPath::whole, whole.value());
  const std::string twoPassFile = WrittenBytes(generator, MixPath::twoPass, twoPass.value());
  if (twoPassFile != wholeFile) {
    const auto differs = std::mismatch(wholeFile.begin(), wholeFile.end(), twoPassFile.begin()).first;
    std::fprintf(stderr, "the file in two passes differs from the whole mix's at byte %td\n",
                 differs - wholeFile.begin());
    std::abort();
  }
  return 0;
}
