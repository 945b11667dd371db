#include "lib/audio/mix_memory.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#endif

#include <algorithm>
#include <atomic>
#include <fstream>
#include <new>
#include <sstream>
#include <utility>

#include "lib/audio/threads.h"

namespace vorlo::audio {
namespace {

constexpr uint64_t bytesPerFrame = 2 * sizeof(double);

// The mix is committed this much at a time, between one look at the group's
// room and the next: what the group may lose unseen to each run. Its pieces
// (two huge pages each) are made on up to four threads, since one thread
// alone makes pages more slowly than the render would have on its threads.
constexpr size_t commitStepBytes = size_t{16} << 20;
constexpr size_t commitPieceBytes = size_t{4} << 20;
constexpr unsigned commitThreads = 4;
// What a whole-mix run needs beside the mix while it renders and writes:
// the threads' tone buffers (at most 48 MiB in all), their stacks and the
// rest of the run.
constexpr uint64_t roomBesideTheMix = uint64_t{64} << 20;
// The WAV file takes 4 bytes a frame, a quarter of the mix's 16, in the
// system's cache, which the group is charged for too.
constexpr uint64_t mixBytesPerFileByte = 4;

std::atomic<MixPath> measuredPathForTests{MixPath::measured};
std::string memoryRootForTests = "/";

std::string under(const std::string& root, const std::string& path) {
  return root.ends_with('/') ? root + path : root + "/" + path;
}

// The first number of the file at `path`, if it holds one ("max" does not).
std::optional<uint64_t> numberIn(const std::string& path) {
  std::ifstream in(path);
  uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

// The first field after `key` on the line of the file at `path` that starts
// with it, as a number ("unlimited" is none).
std::optional<uint64_t> numberAfter(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(key)) continue;
    std::istringstream fields(line.substr(key.size()));
    uint64_t value = 0;
    if (fields >> value) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<uint64_t> leastOf(std::optional<uint64_t> a, std::optional<uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The soft limit of proc/self/limits named `name` less the process's own
// use of it, a "name: N kB" field of proc/self/status.
std::optional<uint64_t> leftUnder(const std::string& root, const char* name, const char* usedField) {
  const std::optional<uint64_t> limit = numberAfter(under(root, "proc/self/limits"), name);
  if (!limit) return std::nullopt;
  const uint64_t used =
      numberAfter(under(root, "proc/self/status"), std::string(usedField) + ":").value_or(0) * 1024;
  return *limit > used ? *limit - used : 0;
}

// v1 reports no limit as a number near 2^63 (the largest count of pages).
std::optional<uint64_t> v1Limit(std::optional<uint64_t> limit) {
  if (limit && *limit >= (uint64_t{1} << 62)) return std::nullopt;
  return limit;
}

std::optional<uint64_t> roomOf(std::optional<uint64_t> limit, std::optional<uint64_t> usage) {
  if (!limit || !usage) return std::nullopt;
  return *limit > *usage ? *limit - *usage : 0;
}

std::optional<uint64_t> v2Room(const std::string& dir) {
  return roomOf(numberIn(dir + "/memory.max"), numberIn(dir + "/memory.current"));
}

// A v1 group's own limit, or the least limit of it and the groups above it
// (hierarchical_memory_limit) where those are not to be seen: a container's
// mount shows its own group as the root.
std::optional<uint64_t> v1Room(const std::string& dir) {
  const std::optional<uint64_t> limit =
      leastOf(v1Limit(numberIn(dir + "/memory.limit_in_bytes")),
              v1Limit(numberAfter(dir + "/memory.stat", "hierarchical_memory_limit ")));
  return roomOf(limit, numberIn(dir + "/memory.usage_in_bytes"));
}

// The least room of the group `group` under the mount `mount` and of each
// group above it, up to the mount's root. A group not found under the mount
// (which shows a namespace's own root) counts for nothing, its root still
// being read.
std::optional<uint64_t> leastRoomUp(const std::string& mount, std::string group,
                                    std::optional<uint64_t> (*roomAt)(const std::string&)) {
  std::optional<uint64_t> least;
  for (;;) {
    least = leastOf(least, roomAt(mount + group));
    if (group.empty()) return least;
    group.erase(group.rfind('/'));
  }
}

}  // namespace

std::optional<uint64_t> MemoryFacts::addressSpaceLeft() const {
  return leftUnder(root, "Max address space", "VmSize");
}

std::optional<uint64_t> MemoryFacts::dataLeft() const { return leftUnder(root, "Max data size", "VmData"); }

// From proc/self/cgroup: "0::/path" for v2, "N:memory:/path" (or a list
// of controllers with memory among them) for v1.
std::optional<uint64_t> MemoryFacts::cgroupRoom() const {
  std::ifstream in(under(root, "proc/self/cgroup"));
  std::optional<uint64_t> least;
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string group = line.substr(second + 1);
    if (group == "/") group.clear();
    if (controllers.empty()) {
      least = leastOf(least, leastRoomUp(under(root, "sys/fs/cgroup"), group, v2Room));
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      least = leastOf(least, leastRoomUp(under(root, "sys/fs/cgroup/memory"), group, v1Room));
    }
  }
  return least;
}

std::optional<uint64_t> MemoryFacts::available() const {
  const std::optional<uint64_t> kilobytes = numberAfter(under(root, "proc/meminfo"), "MemAvailable:");
  if (!kilobytes) return std::nullopt;
  return *kilobytes * 1024;
}

#if defined(__EMSCRIPTEN__)

// The memory the WebAssembly heap may still grow by.
std::optional<uint64_t> MemoryForWholeMix(const MemoryFacts&) {
  const uint64_t most = emscripten_get_heap_max();
  const uint64_t now = emscripten_get_heap_size();
  return (most > now ? most - now : 0) / 2;
}

#else

std::optional<uint64_t> MemoryForWholeMix(const MemoryFacts& facts) {
  const std::optional<uint64_t> least = leastOf(leastOf(facts.addressSpaceLeft(), facts.dataLeft()),
                                                leastOf(facts.cgroupRoom(), facts.available()));
  if (!least) return std::nullopt;
  return *least / 2;
}

#endif

MixPath ChosenMixPath(MixPath path, int64_t frames) {
  if (path != MixPath::measured) return path;
  if (const MixPath chosen = measuredPathForTests.load(); chosen != MixPath::measured) return chosen;
  const std::optional<uint64_t> memory = MemoryForWholeMix(MemoryFacts{memoryRootForTests});
  const bool fits = !memory || static_cast<uint64_t>(frames) <= *memory / bytesPerFrame;
  return fits ? MixPath::whole : MixPath::twoPass;
}

std::optional<MixBuffer> TakeMeasuredWholeMix(size_t samples,
                                              const std::function<std::optional<uint64_t>()>& room) {
  std::optional<MixBuffer> mix;
  try {
    mix.emplace(samples);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::optional<uint64_t> roomNow = room();
  // Without a limit on the group its pages are made as the render reaches them.
  if (!roomNow) return mix;
  const uint64_t mixBytes = uint64_t{samples} * sizeof(double);
  const uint64_t besideTheMix = mixBytes / mixBytesPerFileByte + roomBesideTheMix;
  constexpr size_t stepSamples = commitStepBytes / sizeof(double);
  constexpr size_t pieceSamples = commitPieceBytes / sizeof(double);
  detail::Workers workers(std::min(commitThreads, detail::usableThreads()));
  for (size_t begin = 0; begin < samples; begin += stepSamples) {
    if (begin > 0) roomNow = room();
    const uint64_t uncommitted = mixBytes - uint64_t{begin} * sizeof(double);
    if (roomNow && *roomNow < uncommitted + besideTheMix) return std::nullopt;
    const size_t end = std::min(samples, begin + stepSamples);
    std::atomic<bool> made{true};
    workers.forEach((end - begin + pieceSamples - 1) / pieceSamples, [&](unsigned, size_t piece) {
      const size_t from = begin + piece * pieceSamples;
      if (!mix->makePagesOf(from, std::min(end, from + pieceSamples))) made = false;
    });
    if (!made) return std::nullopt;
  }
  return mix;
}

std::optional<MixBuffer> TakeMeasuredWholeMix(size_t samples) {
  const MemoryFacts facts{memoryRootForTests};
  return TakeMeasuredWholeMix(samples, [&] { return facts.cgroupRoom(); });
}

void SetMeasuredMixPathForTests(MixPath path) { measuredPathForTests.store(path); }

void SetMemoryRootForTests(std::string root) { memoryRootForTests = std::move(root); }

}  // namespace vorlo::audio
