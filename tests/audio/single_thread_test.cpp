// With one usable thread (as in a build without threads) the library must
// render and write on the calling thread alone, to the same bytes, whether
// it keeps the whole mix or renders twice.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <string>

#include "lib/audio/generator.h"
#include "lib/audio/threads.h"
#include "lib/audio/wav_writer.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

// Sanitizer runtimes intercept thread creation themselves; elsewhere this
// definition comes first for every caller in the test binary, so the
// threads the library starts can be counted.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {
std::atomic<int> threadsStarted{0};
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  ++threadsStarted;
  return next(thread, attr, start, arg);
}
#define VORLO_COUNTS_THREADS 1
#endif

namespace vorlo::audio {
namespace {

// Four tracks for two minutes: enough beats and samples for the renderer and
// the passes over the mix to use many threads where they may.
schema::Song twoMinuteSong() {
  schema::Song song{"Single", 120, 60, 1, {}};
  const char* instruments[] = {"sine", "square", "saw", "triangle"};
  for (int k = 0; k < 4; ++k) {
    song.Tracks.push_back(schema::Track{"t", instruments[k], 0.4 + 0.3 * k, -0.9 + 0.6 * k,
                                        {"C4", "E4", ".", "G#3", "B5"}, k != 2});
  }
  return song;
}

// The WAV file of the song, rendered on `path` and written as the program does.
std::string renderAndWrite(const vorlo::testing::TempDir& dir, const std::string& name, MixPath path) {
  const Generator generator = NewGenerator();
  const testing::LogCapture quiet;
  auto song = generator.Render(twoMinuteSong(), path);
  EXPECT_TRUE(song.ok());
  Normalize(song.value());
  const std::string file = dir.Join(name);
  EXPECT_FALSE(generator.WriteWAV(file, song.value()).has_value());
  return vorlo::testing::ReadWholeFile(file);
}

class SingleThreadTest : public ::testing::TestWithParam<MixPath> {};

TEST_P(SingleThreadTest, OneUsableThreadStartsNoThreadAndGivesTheSameBytes) {
  const vorlo::testing::TempDir dir;
  const std::string whole = renderAndWrite(dir, "whole.wav", MixPath::whole);
#ifdef VORLO_COUNTS_THREADS
  const int beforeEverywhere = threadsStarted;
#endif
  const std::string everywhere = renderAndWrite(dir, "everywhere.wav", GetParam());
#ifdef VORLO_COUNTS_THREADS
  // Otherwise the count below would prove nothing.
  if (detail::usableThreads() > 1) {
    EXPECT_GT(threadsStarted - beforeEverywhere, 0);
  }
#endif

  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ASSERT_EQ(detail::usableThreads(), 1u);
#ifdef VORLO_COUNTS_THREADS
  const int before = threadsStarted;
#endif
  const std::string alone = renderAndWrite(dir, "alone.wav", GetParam());
#ifdef VORLO_COUNTS_THREADS
  EXPECT_EQ(threadsStarted - before, 0);
#endif
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);

  EXPECT_EQ(alone.size(), whole.size());
  EXPECT_TRUE(alone == whole);
  EXPECT_TRUE(everywhere == whole);
}

INSTANTIATE_TEST_SUITE_P(Paths, SingleThreadTest, ::testing::Values(MixPath::whole, MixPath::twoPass),
                         [](const ::testing::TestParamInfo<MixPath>& info) {
                           return info.param == MixPath::whole ? "WholeMix" : "TwoPasses";
                         });

}  // namespace
}  // namespace vorlo::audio
