/*
 * Spreads numbered items over threads that are started for one call and joined before it returns.
 * The caller works as thread 0 beside its helpers, and a shared atomic counter decides who takes
 * which item, so a slow item holds up only the thread that has it.
 */
#include "lib/audio/threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vorlo::audio::detail {

#if defined(VORLO_SINGLE_THREAD) || (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__))

unsigned usableThreads() { return 1; }

#else

unsigned usableThreads() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

#endif

void parallelFor(size_t items, unsigned threads, const std::function<void(unsigned, size_t)>& work) {
  std::atomic<size_t> next{0};
  auto takeItems = [&](unsigned thread) {
    for (size_t item = next++; item < items; item = next++) work(thread, item);
  };
  if (threads <= 1 || items <= 1) return takeItems(0);
  const auto helpers = static_cast<unsigned>(std::min<size_t>(threads, items)) - 1;
  std::vector<std::thread> started;
  // Reserved before the first start, so a failure here throws while no helper is running.
  started.reserve(helpers);
  for (unsigned thread = 1; thread <= helpers; ++thread) {
    try {
      started.emplace_back(takeItems, thread);
    } catch (const std::system_error&) {
      break;  // fewer threads only take longer
    } catch (const std::bad_alloc&) {
      break;  // so does a thread whose state found no memory
    }
  }
  takeItems(0);
  // The helpers use the counter and the lambda on this stack frame, so none may outlive the call.
  for (std::thread& thread : started) thread.join();
}

}  // namespace vorlo::audio::detail
