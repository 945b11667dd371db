/*
 * Finds how many processors this process may use and sizes memory passes by it.
 */
#include "lib/audio/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vorlo::audio {

unsigned usableCores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  }
  // Reached when the mask cannot be read; hardware_concurrency may return 0.
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned passThreads(size_t samples) {
  constexpr size_t samplesPerThread = size_t{1} << 19;
  return static_cast<unsigned>(std::clamp<size_t>(samples / samplesPerThread, 1, usableCores()));
}

}  // namespace vorlo::audio
