#include "lib/audio/helper_threads.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>

namespace vorlo::audio {

HelperThreads::HelperThreads(unsigned count, const std::function<void()>& work) {
  threads_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    try {
      threads_.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads only take longer
    } catch (const std::bad_alloc&) {
      break;  // so does a thread whose state found no memory
    }
  }
}

HelperThreads::~HelperThreads() {
  for (std::thread& thread : threads_) thread.join();
}

void ForEachShare(size_t n, unsigned shares, const std::function<void(unsigned, size_t, size_t)>& work) {
  shares = std::max(shares, 1u);
  const size_t share = (n / shares + 7) / 8 * 8;
  std::atomic<unsigned> next{0};
  // Shares are claimed one at a time, so each runs exactly once whichever
  // threads there turn out to be.
  auto claim = [&] {
    for (unsigned k = next.fetch_add(1, std::memory_order_relaxed); k < shares;
         k = next.fetch_add(1, std::memory_order_relaxed)) {
      const size_t begin = std::min(n, k * share);
      const size_t end = k + 1 == shares ? n : std::min(n, begin + share);
      work(k, begin, end);
    }
  };
  HelperThreads helpers(shares - 1, claim);
  claim();
}

}  // namespace vorlo::audio
