// Preloaded into vorlo by the fault-injection tests to break one status
// lookup of the written file from outside the program. VORLO_STAT_FAULT
// holds "ACTION:N": at the N-th lookup (from 1) of a path ending in ".wav",
// "remove" deletes the file just before the lookup and "deny" fails the
// lookup with "permission denied".

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using StatFunction = int (*)(const char*, struct stat*);

bool NamesWav(std::string_view path) { return path.ends_with(".wav"); }

}  // namespace

extern "C" int stat(const char* path, struct stat* status) {
  static const auto realStat = reinterpret_cast<StatFunction>(::dlsym(RTLD_NEXT, "stat"));
  static int wavLookups = 0;
  const char* fault = std::getenv("VORLO_STAT_FAULT");
  if (fault != nullptr && NamesWav(path)) {
    std::string_view request(fault);
    const size_t colon = request.find(':');
    const std::string_view action = request.substr(0, colon);
    const int at = colon == std::string_view::npos ? 1 : std::atoi(fault + colon + 1);
    if (++wavLookups == at) {
      if (action == "remove") ::unlink(path);
      if (action == "deny") {
        errno = EACCES;
        return -1;
      }
    }
  }
  return realStat(path, status);
}
