#pragma once

#include <cstddef>

namespace vorlo::audio {

// The processors this process may run on (its affinity mask, as taskset or
// a container sets it), at least 1.
unsigned usableCores();

// Threads for one pass over `samples` values, the calling one included: one
// per 4 MiB of them, at least 1 and at most the usable cores. Such passes
// are bound by memory bandwidth, not by arithmetic, so less is not worth a
// thread.
unsigned passThreads(size_t samples);

}  // namespace vorlo::audio
