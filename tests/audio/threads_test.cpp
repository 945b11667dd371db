#include "lib/audio/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace vorlo::audio::detail {
namespace {

using namespace std::chrono_literals;

// Helpers parked between two jobs for longer than one bounded sleep wake
// up several times on their own; each must still run each job once.
TEST(Workers, HelpersParkedPastTheWaitsBoundRunEachJobOnce) {
  Workers workers(4);
  if (workers.count() == 1) GTEST_SKIP() << "a build or a system without helper threads";
  for (int job = 0; job < 2; ++job) {
    std::vector<std::atomic<int>> calls(workers.count());
    workers.runOnEach([&](unsigned thread) { ++calls[thread]; });
    for (unsigned thread = 0; thread < workers.count(); ++thread) {
      EXPECT_EQ(calls[thread].load(), 1) << "job " << job << ", thread " << thread;
    }
    std::this_thread::sleep_for(350ms);
    for (unsigned thread = 0; thread < workers.count(); ++thread) {
      EXPECT_EQ(calls[thread].load(), 1) << "after the pause, job " << job << ", thread " << thread;
    }
  }
}

// A flag changed without a wake-up, as a lost one would leave it: the
// sleeper still sees the change, within a moment.
TEST(WaitWhile, SeesAChangeWhoseWakeUpIsLost) {
  std::atomic<uint32_t> flag{0};
  auto waiter = std::async(std::launch::async, [&] { waitWhile(flag, 0); });
  std::this_thread::sleep_for(50ms);
  flag.store(1, std::memory_order_release);
  const bool woke = waiter.wait_for(5s) == std::future_status::ready;
  if (!woke) wakeAll(flag);  // frees the sleeper, so that the test ends and says why
  EXPECT_TRUE(woke) << "the sleeper did not see the change on its own";
}

}  // namespace
}  // namespace vorlo::audio::detail
