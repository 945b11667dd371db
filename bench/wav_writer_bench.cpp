// The tail of a run: normalising the mix and writing it. The largest size
// (512 MiB of mix) is past every cache, as a real song's mix is.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lib/audio/generator.h"
#include "lib/audio/sample_passes.h"
#include "lib/audio/wav_writer.h"

namespace {

using vorlo::audio::Generator;
using vorlo::audio::MixBuffer;
using vorlo::audio::NewGenerator;
using vorlo::audio::Normalize;
using vorlo::audio::detail::peakMagnitude;

// A loud stereo mix of `frames` frames, so that both normalisations scale.
std::vector<double> LoudMix(int64_t frames) {
  std::vector<double> mix(static_cast<size_t>(frames) * 2);
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = 1.7 * std::sin(0.001 * static_cast<double>(i));
  return mix;
}

// `source` copied into `mix`, whose peak is then told when `noted` and
// otherwise left to be searched.
void Refill(MixBuffer& mix, const std::vector<double>& source, bool noted) {
  std::copy(source.begin(), source.end(), mix.changeSamples().begin());
  if (noted) mix.notePeak(peakMagnitude(source));
}

class ScratchFile {
 public:
  ScratchFile() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorlo-bench-XXXXXX.wav";
    const int fd = ::mkstemps(path_.data(), 4);
    if (fd >= 0) ::close(fd);
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// items/s are frames per second; bytes/s count the mix's 16 bytes per frame.
void SetFrameCounters(benchmark::State& state, int64_t frames) {
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetBytesProcessed(state.iterations() * frames * 2 * static_cast<int64_t>(sizeof(double)));
}

// The run's order: Normalize, then WriteWAV (which normalises again), on a
// mix whose peak the renderer found (noted) and on one that both search.
void BM_NormalizeAndWrite(benchmark::State& state, bool noted) {
  const int64_t frames = state.range(0);
  const Generator generator = NewGenerator();
  const std::vector<double> source = LoudMix(frames);
  MixBuffer mix(source.size());
  ScratchFile file;
  for (auto _ : state) {
    state.PauseTiming();
    Refill(mix, source, noted);
    ::unlink(file.path().c_str());  // a run writes a new file
    state.ResumeTiming();
    Normalize(mix);
    if (auto error = generator.WriteWAV(file.path(), mix)) state.SkipWithError(error->text.c_str());
  }
  SetFrameCounters(state, frames);
}
BENCHMARK_CAPTURE(BM_NormalizeAndWrite, searched, false)
    ->Arg(1 << 16)->Arg(1 << 22)->Arg(1 << 25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NormalizeAndWrite, noted, true)
    ->Arg(1 << 16)->Arg(1 << 22)->Arg(1 << 25)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Normalize(benchmark::State& state) {
  const int64_t frames = state.range(0);
  MixBuffer mix(static_cast<size_t>(2 * frames));
  Refill(mix, LoudMix(frames), false);
  for (auto _ : state) {
    Normalize(mix);  // scales by about 1 after the first pass, which costs the same
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, frames);
}
BENCHMARK(BM_Normalize)->Arg(1 << 16)->Arg(1 << 22)->Arg(1 << 25)->Unit(benchmark::kMillisecond)->UseRealTime();

// Conversion and the block writes alone, with nothing to keep on disk.
void BM_WriteToNull(benchmark::State& state) {
  const int64_t frames = state.range(0);
  const Generator generator = NewGenerator();
  MixBuffer mix(static_cast<size_t>(2 * frames));
  Refill(mix, LoudMix(frames), true);
  for (auto _ : state) {
    if (auto error = generator.WriteWAV("/dev/null", mix)) state.SkipWithError(error->text.c_str());
  }
  SetFrameCounters(state, frames);
}
BENCHMARK(BM_WriteToNull)->Arg(1 << 16)->Arg(1 << 22)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
