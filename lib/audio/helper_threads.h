#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace vorlo::audio {

// Threads that each run `work` beside the calling thread, joined when the
// object goes away. A thread the system refuses is left out, so `work` must
// get its job done on however many threads there are, the caller's included.
class HelperThreads {
 public:
  HelperThreads(unsigned count, const std::function<void()>& work);
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;
  ~HelperThreads();

 private:
  std::vector<std::thread> threads_;
};

// Calls `work(share, begin, end)` once for each of `shares` consecutive parts
// of [0, n), their bounds multiples of 8 (whole cache lines of doubles), on
// up to `shares` threads, the calling one among them. Returns when all are done.
void ForEachShare(size_t n, unsigned shares, const std::function<void(unsigned, size_t, size_t)>& work);

}  // namespace vorlo::audio
