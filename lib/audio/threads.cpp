/*
 * Runs jobs on a set of helper threads together with the calling thread. A job is posted by
 * storing its pointer and the number of helpers, then raising a generation counter that the
 * helpers sleep on. Each helper counts itself off when done, and the caller sleeps until none is
 * left. Stopping raises the same counter with a flag set first. Jobs on one set share these
 * fields, so they must follow one another.
 */
#include "lib/audio/threads.h"

#include <sched.h>

#include <algorithm>
#include <climits>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#define VORLO_FUTEX 1
#endif

namespace vorlo::audio::detail {
namespace {

thread_local unsigned threadCap = 0;  // 0: none

#ifdef VORLO_FUTEX
// The word std::atomic<uint32_t> holds, as the futex takes it.
uint32_t* wordOf(const std::atomic<uint32_t>& flag) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  return reinterpret_cast<uint32_t*>(const_cast<std::atomic<uint32_t>*>(&flag));
}

void wake(std::atomic<uint32_t>& flag, int threads) {
  syscall(SYS_futex, wordOf(flag), FUTEX_WAKE_PRIVATE, threads, nullptr, nullptr, 0);
}
#endif

}  // namespace

void waitWhile(const std::atomic<uint32_t>& flag, uint32_t value) {
#ifdef VORLO_FUTEX
  constexpr timespec bound{0, 100'000'000};
  while (flag.load(std::memory_order_acquire) == value) {
    // Returns at once where the word no longer holds `value`, on a wake-up,
    // or at the bound; the loop reads the flag again either way.
    syscall(SYS_futex, wordOf(flag), FUTEX_WAIT_PRIVATE, value, &bound, nullptr, 0);
  }
#else
  flag.wait(value, std::memory_order_acquire);
#endif
}

void wakeOne(std::atomic<uint32_t>& flag) {
#ifdef VORLO_FUTEX
  wake(flag, 1);
#else
  flag.notify_one();
#endif
}

void wakeAll(std::atomic<uint32_t>& flag) {
#ifdef VORLO_FUTEX
  wake(flag, INT_MAX);
#else
  flag.notify_all();
#endif
}

#if defined(VORLO_SINGLE_THREAD) || (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__))

static unsigned processorsAllowed() { return 1; }

Workers::Workers(unsigned) {}

#else

static unsigned processorsAllowed() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

Workers::Workers(unsigned threads) {
  if (threads <= 1) return;
  helpers_.reserve(threads - 1);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  pthread_attr_setstacksize(&attributes, stackBytes);
  for (unsigned thread = 1; thread < threads; ++thread) {
    pthread_t helper;
    if (pthread_create(&helper, &attributes, helperMain, this) != 0) break;  // fewer threads only take longer
    helpers_.push_back(helper);
  }
  pthread_attr_destroy(&attributes);
}

#endif

unsigned usableThreads() {
  const unsigned processors = processorsAllowed();
  return threadCap == 0 ? processors : std::min(processors, threadCap);
}

// A nested cap replaces the outer one until it ends, so caps must end in reverse order, on the
// thread that made them.
ThreadCap::ThreadCap(unsigned threads) noexcept : previous_(threadCap) { threadCap = threads; }

ThreadCap::~ThreadCap() { threadCap = previous_; }

Workers::~Workers() {
  if (helpers_.empty()) return;
  // Set before the release increment, so that a helper that sees the new generation also sees the
  // stop.
  stopping_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  wakeAll(generation_);
  for (pthread_t helper : helpers_) pthread_join(helper, nullptr);
}

void* Workers::helperMain(void* workers) {
  auto* self = static_cast<Workers*>(workers);
  self->serve(self->nextHelper_.fetch_add(1, std::memory_order_relaxed));
  return nullptr;
}

void Workers::serve(unsigned thread) {
  // Starting from 0 lets a helper that begins late still take the first job: it finds generation 1
  // and does not sleep.
  for (uint32_t seen = 0;;) {
    waitWhile(generation_, seen);
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_) return;
    (*job_)(thread);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) wakeOne(running_);
  }
}

void Workers::runOnEach(const std::function<void(unsigned)>& job) {
  if (!helpers_.empty()) {
    job_ = &job;
    // Relaxed is enough: the release increment below publishes both the count and the job pointer
    // to helpers that load the generation with acquire.
    running_.store(static_cast<uint32_t>(helpers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    wakeAll(generation_);
  }
  job(0);
  // The job is borrowed by pointer, so it must outlive the last helper's call; hence the wait for
  // 0.
  for (uint32_t left = running_.load(std::memory_order_acquire); left != 0;
       left = running_.load(std::memory_order_acquire)) {
    waitWhile(running_, left);
  }
}

void Workers::forEach(size_t items, const std::function<void(unsigned, size_t)>& work) {
  std::atomic<size_t> next{0};
  runOnEach([&](unsigned thread) {
    // Each thread draws one number past the end before it stops: 5 items on 3 threads leave the
    // counter at 8.
    for (size_t item = next++; item < items; item = next++) work(thread, item);
  });
}

void parallelFor(size_t items, unsigned threads, const std::function<void(unsigned, size_t)>& work) {
  // No more threads than items: 3 items with 8 threads allowed start at most 2 helpers, and 0
  // items start none.
  Workers workers(static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(items, 1))));
  workers.forEach(items, work);
}

}  // namespace vorlo::audio::detail
