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

}  // namespace vorlo::audio::detail
