#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorlo::audio {

// The one lock of the mix, taken once per note. A holder keeps it for one
// note's addition, a few microseconds, so a thread that finds it taken
// first spins for about that long before it sleeps: waking a sleeper costs
// a system call and more until it runs, time in which nobody adds.
class MixLock {
 public:
  void lock() {
    constexpr int spins = 2000;
    for (int i = 0; i < spins; ++i) {
      int expected = kFree;
      if (state_.load(std::memory_order_relaxed) == kFree &&
          state_.compare_exchange_weak(expected, kTaken, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        return;
      }
#if defined(__x86_64__) || defined(__i386__)
      _mm_pause();
#endif
    }
    // Marked as having sleepers, so that unlock wakes one.
    while (state_.exchange(kTakenWithSleepers, std::memory_order_acquire) != kFree) {
      state_.wait(kTakenWithSleepers, std::memory_order_relaxed);
    }
  }

  void unlock() {
    if (state_.exchange(kFree, std::memory_order_release) == kTakenWithSleepers) {
      state_.notify_one();
    }
  }

 private:
  static constexpr int kFree = 0;
  static constexpr int kTaken = 1;
  static constexpr int kTakenWithSleepers = 2;
  std::atomic<int> state_{kFree};
};

}  // namespace vorlo::audio
