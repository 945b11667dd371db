// The WebAssembly build has no threads, so the renderer is told of one core
// and renders on the calling thread alone.
#include <sched.h>

#include <cstring>

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
  std::memset(set, 0, size);
  reinterpret_cast<unsigned char*>(set)[0] = 1;
  return 0;
}

extern "C" int __sched_cpucount(size_t size, const cpu_set_t* set) {
  int count = 0;
  for (size_t i = 0; i < size; ++i) {
    count += __builtin_popcount(reinterpret_cast<const unsigned char*>(set)[i]);
  }
  return count;
}
