#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <pthread.h>

namespace vorlo::audio::detail {

// The threads the library may use: the processors of the process's affinity
// mask (as taskset or a container sets it), at least 1. Built without
// threads (VORLO_SINGLE_THREAD, or WebAssembly without pthreads) it is 1,
// and then nothing in the library starts a thread. A ThreadCap on the
// calling thread lowers it to its cap.
unsigned usableThreads();

// Caps usableThreads() on the calling thread at `threads` while the object
// lives (0 leaves it as it is), for a caller that gives a render fewer
// threads: with 1, the render starts none. The threads of a render are
// counted on the thread that starts it.
class ThreadCap {
 public:
  explicit ThreadCap(unsigned threads) noexcept;
  ~ThreadCap();
  ThreadCap(const ThreadCap&) = delete;
  ThreadCap& operator=(const ThreadCap&) = delete;

 private:
  unsigned previous_;
};

// Sleeps while `flag` holds `value`. Every wait of the library is this one,
// and every wake-up is wakeOne or wakeAll on the same word: on Linux the
// system's futex on the flag itself, each sleep bounded by a tenth of a
// second before the flag is read again, so that a wake-up lost anywhere
// costs a moment of one thread, never the run.
void waitWhile(const std::atomic<uint32_t>& flag, uint32_t value);
// Wakes one, or every, thread sleeping in waitWhile on `flag`.
void wakeOne(std::atomic<uint32_t>& flag);
void wakeAll(std::atomic<uint32_t>& flag);

// The threads of one job of the library, started when it is made and
// stopped when it goes, so that a render has all of them before it writes
// anything, and the threads of both passes are the same ones. Each helper
// has a stack of `stackBytes`, which the library's work fits in many times
// over; the system's default (often 8 MiB) would count against an
// address-space limit once per thread.
class Workers {
 public:
  // Up to `threads` threads in all, the calling one among them; fewer where
  // the system refuses one: then only the time changes.
  explicit Workers(unsigned threads);
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers();

  // The threads a job runs on, the calling one included.
  unsigned count() const { return static_cast<unsigned>(helpers_.size()) + 1; }

  // Calls job(thread) once on every thread, numbered from 0 (the calling
  // one) to count() − 1, and returns when every call has returned.
  void runOnEach(const std::function<void(unsigned)>& job);
  // Calls work(thread, item) once for every item of [0, items), each free
  // thread taking the next item from one counter.
  void forEach(size_t items, const std::function<void(unsigned, size_t)>& work);

 private:
  static void* helperMain(void* workers);
  void serve(unsigned thread);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr size_t stackBytes = size_t{4} << 20;  // instrumented frames are larger
#else
  static constexpr size_t stackBytes = size_t{256} << 10;
#endif

  std::vector<pthread_t> helpers_;
  const std::function<void(unsigned)>* job_ = nullptr;
  std::atomic<uint32_t> generation_{0};  // a new job, or the stop, changes it
  std::atomic<uint32_t> running_{0};     // helpers still in the current job
  std::atomic<uint32_t> nextHelper_{1};  // the numbers helpers take as they start
  bool stopping_ = false;
};

// Calls work(thread, item) for every item of [0, items) on up to `threads`
// threads started for it (see Workers::forEach).
void parallelFor(size_t items, unsigned threads, const std::function<void(unsigned, size_t)>& work);

}  // namespace vorlo::audio::detail
