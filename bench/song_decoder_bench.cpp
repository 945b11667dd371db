// Decoding song text: a large block-style song, one very long flow list and a
// large song of many short flow mappings.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_songs.h"
#include "lib/config/decoding/song_decoder.h"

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
    if (!song.ok()) state.SkipWithError("the song does not decode");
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

// 400000 track-like flow mappings under a key the song does not have: 45 MB.
void BM_FlowMappings45MB(benchmark::State& state) {
  static const std::string yaml = [] {
    std::string text = "name: Bench\ntracks:\n  - {instrument: sine, pattern: [A4]}\nlibrary:\n";
    for (int i = 0; i < 400000; ++i) {
      text += "  - {name: spare, instrument: saw, volume: 0.25, pan: 0.5, "
              "pattern: [C4, D4, E4, F4, G4, A4, B4, C5], loop: true}\n";
    }
    return text;
  }();
  Decode(state, yaml);
}
BENCHMARK(BM_FlowMappings45MB)->Unit(benchmark::kMillisecond);

}  // namespace
