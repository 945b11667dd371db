#pragma once

#include <cstddef>
#include <functional>

namespace vorlo::audio::detail {

// The threads the library may use: the processors of the process's affinity
// mask (as taskset or a container sets it), at least 1. Built without
// threads (VORLO_SINGLE_THREAD, or WebAssembly without pthreads) it is 1,
// and then nothing in the library starts a thread.
unsigned usableThreads();

// Calls work(thread, item) once for every item of [0, items), on up to
// `threads` threads numbered from 0, the calling one (0) among them: each
// free thread takes the next item from one counter. Returns when all are
// done. With one thread, or where the system refuses more, fewer threads
// take all the items; only the time changes.
void parallelFor(size_t items, unsigned threads, const std::function<void(unsigned, size_t)>& work);

// Spins while `waiting()` holds, for about the few microseconds a peer
// holds a lock or finishes a short step, and tells whether the wait ended:
// waking a sleeper costs a system call and more until it runs, so a short
// wait is cheaper spun than slept.
template <typename Waiting>
bool spinWhile(Waiting waiting) {
  constexpr int spins = 2000;
  for (int i = 0; i < spins; ++i) {
    if (!waiting()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return !waiting();
}

}  // namespace vorlo::audio::detail
