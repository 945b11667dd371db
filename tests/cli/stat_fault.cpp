// Preloaded into vorlo by the fault-injection tests to change, from outside
// the program, what one status lookup finds. VORLO_STAT_FAULT holds
// "ACTION:N[:SUFFIX]": at the N-th lookup (from 1) of a path ending in
// SUFFIX (".wav" if not given), just before the lookup,
//   remove   deletes the file,
//   deny     fails the lookup with "permission denied",
//   rmdir    removes the (empty) directory,
//   replace  removes the directory and puts an empty regular file there.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

using StatFunction = int (*)(const char*, struct stat*);

struct Fault {
  std::string_view action;
  int at = 1;
  std::string_view suffix = ".wav";
};

Fault Requested(std::string_view request) {
  Fault fault;
  const size_t first = request.find(':');
  fault.action = request.substr(0, first);
  if (first == std::string_view::npos) return fault;
  const size_t second = request.find(':', first + 1);
  fault.at = std::atoi(request.data() + first + 1);  // stops at the next colon
  if (second != std::string_view::npos) fault.suffix = request.substr(second + 1);
  return fault;
}

}  // namespace

extern "C" int stat(const char* path, struct stat* status) {
  static const auto realStat = reinterpret_cast<StatFunction>(::dlsym(RTLD_NEXT, "stat"));
  static int lookups = 0;
  const char* request = std::getenv("VORLO_STAT_FAULT");
  if (request != nullptr) {
    const Fault fault = Requested(request);
    if (std::string_view(path).ends_with(fault.suffix) && ++lookups == fault.at) {
      if (fault.action == "remove") ::unlink(path);
      if (fault.action == "rmdir" || fault.action == "replace") ::rmdir(path);
      if (fault.action == "replace") ::close(::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      if (fault.action == "deny") {
        errno = EACCES;
        return -1;
      }
    }
  }
  return realStat(path, status);
}
