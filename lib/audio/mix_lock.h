#pragma once

// Why a lock, though no two render tasks share a frame: every note of a
// whole mix is added under this one lock, taken once per note (once per part
// where a long beat is rendered in parts). That tasks share no frame keeps
// each frame's sum in track order; the lock keeps the additions to the one
// shared buffer exclusive all the same, so that the renderer's one point of
// serialisation stays one lock whatever divides the work. It costs little,
// since a holder keeps it for microseconds. A render in two passes adds into
// each thread's own stretch, which nothing else touches, and takes no lock.

#include <atomic>
#include <cstdint>

#include "lib/audio/threads.h"

namespace vorlo::audio::detail {

// A holder keeps it for one note's addition, a few microseconds, so a
// thread that finds it taken first spins for about that long before it
// sleeps: waking a sleeper costs a system call and more until it runs, time
// in which nobody adds.
class MixLock {
 public:
  void lock() {
    constexpr int spins = 2000;
    for (int i = 0; i < spins; ++i) {
      uint32_t expected = unlocked;
      if (state_.load(std::memory_order_relaxed) == unlocked &&
          state_.compare_exchange_weak(expected, locked, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        return;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    // Marked as having sleepers, so that unlock wakes one.
    while (state_.exchange(lockedWithSleepers, std::memory_order_acquire) != unlocked) {
      waitWhile(state_, lockedWithSleepers);
    }
  }

  void unlock() {
    if (state_.exchange(unlocked, std::memory_order_release) == lockedWithSleepers) {
      wakeOne(state_);
    }
  }

 private:
  static constexpr uint32_t unlocked = 0;
  static constexpr uint32_t locked = 1;
  static constexpr uint32_t lockedWithSleepers = 2;
  std::atomic<uint32_t> state_{unlocked};
};

}  // namespace vorlo::audio::detail
