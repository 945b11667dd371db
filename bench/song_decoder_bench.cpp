// Decoding song text: a large block-style song and one very long flow list.

#include <benchmark/benchmark.h>

#include <string>

#include "lib/config/song_decoder.h"

namespace {

const char* const kNotes[] = {"C4", "E4", "G4", ".", "A#3", "F#5"};

// `tracks` tracks of `beats` pattern entries, one entry a line.
std::string BlockSong(int tracks, int beats) {
  std::string yaml = "name: Bench\nbpm: 120\nlength: 1000\nvolume: 0.8\ntracks:\n";
  for (int t = 0; t < tracks; ++t) {
    yaml += "  - name: track" + std::to_string(t) +
            "\n    instrument: sine\n    volume: 0.5\n    pan: 0.1\n    loop: true\n    pattern:\n";
    for (int b = 0; b < beats; ++b) yaml += std::string("      - ") + kNotes[(t + b) % 6] + "\n";
  }
  return yaml;
}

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
  static const std::string yaml = BlockSong(3000, 1000);
  Decode(state, yaml);
}
BENCHMARK(BM_BlockSong30MB)->Unit(benchmark::kMillisecond);

void BM_MillionEntryPattern(benchmark::State& state) {
  static const std::string yaml = FlowPattern(1000000);
  Decode(state, yaml);
}
BENCHMARK(BM_MillionEntryPattern)->Unit(benchmark::kMillisecond);

}  // namespace
