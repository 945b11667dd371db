#pragma once

// Why a lock, though no two render tasks share a frame: every note is added
// under this one lock, taken once per note (once per part where a long beat
// is rendered in parts). That tasks share no frame keeps each frame's sum in
// track order; the lock keeps the additions exclusive all the same, so that
// the renderer's one point of serialisation stays one lock whatever divides
// the work. It costs little, since a holder keeps it for microseconds.

#include <atomic>

#include "lib/audio/threads.h"

namespace vorlo::audio::detail {

// A holder keeps it for one note's addition, a few microseconds, so a
// thread that finds it taken first spins for about that long before it
// sleeps: waking a sleeper costs a system call and more until it runs, time
// in which nobody adds.
class MixLock {
 public:
  void lock() {
    const auto taken = [this] {
      int expected = unlocked;
      return state_.load(std::memory_order_relaxed) != unlocked ||
             !state_.compare_exchange_weak(expected, locked, std::memory_order_acquire,
                                           std::memory_order_relaxed);
    };
    if (spinWhile(taken)) return;
    // Marked as having sleepers, so that unlock wakes one.
    while (state_.exchange(lockedWithSleepers, std::memory_order_acquire) != unlocked) {
      state_.wait(lockedWithSleepers, std::memory_order_relaxed);
    }
  }

  void unlock() {
    if (state_.exchange(unlocked, std::memory_order_release) == lockedWithSleepers) {
      state_.notify_one();
    }
  }

 private:
  static constexpr int unlocked = 0;
  static constexpr int locked = 1;
  static constexpr int lockedWithSleepers = 2;
  std::atomic<int> state_{unlocked};
};

}  // namespace vorlo::audio::detail
