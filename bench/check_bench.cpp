// Checking a song against loading it as vorlo does: the 33 MB block song,
// read from a file by both.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_songs.h"
#include "cmd/vorlo-check/check_run.h"
#include "lib/config/load_song.h"

namespace {

// The song's file, written once and removed at exit.
const std::string& SongFile() {
  static const std::string path = [] {
    std::string name = "/tmp/vorlo-check-bench-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::ofstream(name) << vorlo::bench::blockSongText(3000, 1000);
    static const std::string removed = name;
    std::atexit([] { std::remove(removed.c_str()); });
    return name;
  }();
  return path;
}

void BM_LoadSong33MB(benchmark::State& state) {
  for (auto _ : state) {
    auto song = vorlo::config::LoadSong(SongFile());
    if (!song.ok()) state.SkipWithError(song.error().text.c_str());
    benchmark::DoNotOptimize(song);
  }
}
BENCHMARK(BM_LoadSong33MB)->Unit(benchmark::kMillisecond);

void BM_CheckSong33MB(benchmark::State& state) {
  // Takes both streams; the song has no diagnostics, so it stays empty.
  const int written = ::memfd_create("check-bench", MFD_CLOEXEC);
  for (auto _ : state) {
    if (vorlo::check::RunCheck({"vorlo-check", SongFile()}, {written}, {written}) != 0 ||
        ::lseek(written, 0, SEEK_END) != 0) {
      state.SkipWithError("the song has diagnostics");
    }
  }
  ::close(written);
}
BENCHMARK(BM_CheckSong33MB)->Unit(benchmark::kMillisecond);

// The JSON report of the same song, its 420 MB written to /dev/null.
void BM_CheckSongJson33MB(benchmark::State& state) {
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    if (vorlo::check::RunCheck({"vorlo-check", "-format=json", SongFile()}, {nowhere}, {nowhere}) != 0) {
      state.SkipWithError("the song has diagnostics");
    }
  }
  ::close(nowhere);
}
BENCHMARK(BM_CheckSongJson33MB)->Unit(benchmark::kMillisecond);

}  // namespace
