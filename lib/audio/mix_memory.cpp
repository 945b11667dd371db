#include "lib/audio/mix_memory.h"

#include <sys/resource.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#endif

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

namespace vorlo::audio {
namespace {

constexpr uint64_t bytesPerFrame = 2 * sizeof(double);

std::atomic<MixPath> measuredPathForTests{MixPath::measured};

#if !defined(__EMSCRIPTEN__)

// The first number of the file at `path`, if it holds one ("max" does not).
std::optional<uint64_t> numberIn(const std::string& path) {
  std::ifstream in(path);
  uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

// The value of the line "key: N kB" of a /proc file, in bytes.
std::optional<uint64_t> kilobytesField(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(key + ":")) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

std::optional<uint64_t> leastOf(std::optional<uint64_t> a, std::optional<uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// What is left under a limit of the process's own (RLIMIT_AS against its
// mapped size, RLIMIT_DATA against its data size).
std::optional<uint64_t> leftUnder(int resource, const char* field) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const uint64_t used = kilobytesField("/proc/self/status", field).value_or(0);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// The limit less the usage of the group at `dir` and of each above it up
// to `root`, the cgroup file system's mount.
std::optional<uint64_t> cgroupLeft(const std::string& root, std::string group, const char* limitFile,
                                   const char* usageFile) {
  std::optional<uint64_t> left;
  for (;;) {
    const std::string dir = root + group;
    const std::optional<uint64_t> limit = numberIn(dir + "/" + limitFile);
    const std::optional<uint64_t> usage = numberIn(dir + "/" + usageFile);
    // v1 reports no limit as a number near 2^63.
    if (limit && usage && *limit < (uint64_t{1} << 62)) left = leastOf(left, *limit > *usage ? *limit - *usage : 0);
    if (group.empty() || group == "/") break;
    group.erase(group.rfind('/'));
  }
  return left;
}

// From /proc/self/cgroup: "0::/path" for v2, "N:memory:/path" (or a list
// of controllers with memory among them) for v1. A group that is not found
// under the mount (the mount shows a namespace's own root) is read at the root.
std::optional<uint64_t> memoryCgroupLeft() {
  std::ifstream in("/proc/self/cgroup");
  std::optional<uint64_t> left;
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string group = line.substr(second + 1);
    if (group == "/") group.clear();
    if (controllers.empty()) {
      left = leastOf(left, leastOf(cgroupLeft("/sys/fs/cgroup", group, "memory.max", "memory.current"),
                                   cgroupLeft("/sys/fs/cgroup", "", "memory.max", "memory.current")));
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      left = leastOf(left, leastOf(cgroupLeft("/sys/fs/cgroup/memory", group, "memory.limit_in_bytes",
                                              "memory.usage_in_bytes"),
                                   cgroupLeft("/sys/fs/cgroup/memory", "", "memory.limit_in_bytes",
                                              "memory.usage_in_bytes")));
    }
  }
  return left;
}

#endif

}  // namespace

#if defined(__EMSCRIPTEN__)

// The memory the WebAssembly heap may still grow by.
std::optional<uint64_t> MemoryForWholeMix() {
  const uint64_t most = emscripten_get_heap_max();
  const uint64_t now = emscripten_get_heap_size();
  return (most > now ? most - now : 0) / 2;
}

#else

std::optional<uint64_t> MemoryForWholeMix() {
  const std::optional<uint64_t> least =
      leastOf(leastOf(leftUnder(RLIMIT_AS, "VmSize"), leftUnder(RLIMIT_DATA, "VmData")),
              leastOf(memoryCgroupLeft(),
              kilobytesField("/proc/meminfo", "MemAvailable")));
  if (!least) return std::nullopt;
  return *least / 2;
}

#endif

MixPath ChosenMixPath(MixPath path, int64_t frames) {
  if (path != MixPath::measured) return path;
  if (const MixPath chosen = measuredPathForTests.load(); chosen != MixPath::measured) return chosen;
  const std::optional<uint64_t> memory = MemoryForWholeMix();
  const bool fits = !memory || static_cast<uint64_t>(frames) <= *memory / bytesPerFrame;
  return fits ? MixPath::whole : MixPath::twoPass;
}

void SetMeasuredMixPathForTests(MixPath path) { measuredPathForTests.store(path); }

}  // namespace vorlo::audio
