#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_songs.h"
#include "lib/audio/generator.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/panned_add.h"

namespace vorlo::audio {
namespace {

const Generator generator = NewGenerator();

// Keeps the renderer's log lines out of the benchmark's report.
struct QuietLog {
  QuietLog() { std::freopen("/dev/null", "w", stderr); }
} quietLog;

void BM_Oscillator(benchmark::State& state, const std::string& waveType) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(detail::generateOscillator(SampleRate, waveType, 261.6, 0.5, 0.4));
  }
  state.SetItemsProcessed(state.iterations() * 22050);
}
BENCHMARK_CAPTURE(BM_Oscillator, sine, std::string("sine"));
BENCHMARK_CAPTURE(BM_Oscillator, square, std::string("square"));
BENCHMARK_CAPTURE(BM_Oscillator, saw, std::string("saw"));
BENCHMARK_CAPTURE(BM_Oscillator, triangle, std::string("triangle"));

// One note's addition into a beat of the mix that is in cache, as when the
// tracks add the same beat one after another.
void BM_AddNote(benchmark::State& state) {
  const std::vector<double> tone = detail::generateOscillator(SampleRate, "sine", 440, 0.5, 0.5);
  std::vector<double> beat(2 * tone.size(), 0.0);
  for (auto _ : state) {
    detail::addPanned(beat.data(), tone.data(), tone.size(), 0.6, 0.8);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tone.size()));
}
BENCHMARK(BM_AddNote);

// Items are track frames: one note sample added into the mix each.
void renderSong(benchmark::State& state, const schema::Song& song) {
  int64_t frames = 0;
  for (auto _ : state) {
    auto mix = generator.Generate(song);
    frames = static_cast<int64_t>(mix.value().size() / 2);
    benchmark::DoNotOptimize(mix.value().begin());
  }
  state.SetItemsProcessed(state.iterations() * frames * static_cast<int64_t>(song.Tracks.size()));
}

// Silent tones cost almost nothing to make, so this is the cost of the
// additions into the mix under the lock.
void BM_NoteAdditions(benchmark::State& state) {
  renderSong(state, bench::gridSong(static_cast<int>(state.range(0)), 2, "organ"));
}
BENCHMARK(BM_NoteAdditions)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderSong(benchmark::State& state) {
  renderSong(state, bench::gridSong(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}
// 16 tracks × 10 minutes is the "medium" comparison song.
BENCHMARK(BM_RenderSong)->Args({16, 10})->Args({64, 2})->Args({4, 10})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vorlo::audio
