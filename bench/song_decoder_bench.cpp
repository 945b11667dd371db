// Decoding song text: a large block-style song and one very long flow list.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_songs.h"
#include "lib/config/song_decoder.h"

namespace {

using vorlo::bench::kNotes;

std::string FlowPattern(int beats) {
  std::string yaml = "name: Bench\ntracks:\n  - pattern: [";
  for (int b = 0; b < beats; ++b) yaml += std::string(b == 0 ? "" : ", ") + kNotes[b % 6];
  return yaml + "]\n";
}

void Decode(benchmark::State& state, const std::string& yaml) {
  for (auto _ : state) {
    auto song = vorlo::config::detail::DecodeSong(yaml);
    if (!song.ok()) state.SkipWithError(song.error().text.c_str());
    benchmark::DoNotOptimize(song);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(yaml.size()));
}

void BM_BlockSong30MB(benchmark::State& state) {
  static const std::string yaml = vorlo::bench::blockSongText(3000, 1000);
  Decode(state, yaml);
}
BENCHMARK(BM_BlockSong30MB)->Unit(benchmark::kMillisecond);

void BM_MillionEntryPattern(benchmark::State& state) {
  static const std::string yaml = FlowPattern(1000000);
  Decode(state, yaml);
}
BENCHMARK(BM_MillionEntryPattern)->Unit(benchmark::kMillisecond);

}  // namespace
