// Preloaded into vorlo by hostile_run_test to run it out of memory inside
// the WAV writer: the first allocation after a file whose path ends in ".wav"
// is opened fails, as it would if the memory had run out just then.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

bool failNext = false;
bool failed = false;

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  using OpenFunction = int (*)(const char*, int, ...);
  static const auto realOpen = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  const int fd = realOpen(path, flags, mode);
  if (fd >= 0 && !failed && std::string_view(path).ends_with(".wav")) failNext = true;
  return fd;
}

// libstdc++'s other forms of new and its deletes keep to malloc and free, so
// this one alone is replaced.
void* operator new(std::size_t size) {
  if (failNext) {
    failNext = false;
    failed = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
