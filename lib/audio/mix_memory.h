#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lib/audio/generator.h"
#include "lib/audio/mix_buffer.h"

namespace vorlo::audio {

// What the system says of the memory the process may still take, read from
// the files under `root` where the system shows them (proc/self/limits,
// proc/self/status, proc/self/cgroup, proc/meminfo and the cgroup mounts
// under sys/fs/cgroup), so that a test can point it at a tree of its own.
// Each is nothing where it is not known or not limited.
struct MemoryFacts {
  std::string root = "/";

  // The address-space limit (RLIMIT_AS, as `ulimit -v` sets it) less what
  // the process has mapped (VmSize).
  std::optional<uint64_t> addressSpaceLeft() const;
  // The data limit (RLIMIT_DATA, `ulimit -d`) less the process's data (VmData).
  std::optional<uint64_t> dataLeft() const;
  // The memory its cgroup may still charge before the kernel kills in it:
  // the least, over the process's group and each group above it, of the
  // limit less the usage (v2 memory.max and memory.current; v1
  // memory.limit_in_bytes, or hierarchical_memory_limit of memory.stat where
  // a limit above the group is lower, and memory.usage_in_bytes). Read anew
  // on each call, since other processes charge the same groups.
  std::optional<uint64_t> cgroupRoom() const;
  // MemAvailable of meminfo.
  std::optional<uint64_t> available() const;
};

// The memory a whole mix may take: half of the least of the facts above.
// Half, because the rest of the run, the threads' stacks and the file's
// pages in the system's cache need room beside the mix. Nothing when none
// of them is known: then every mix is taken to fit. In WebAssembly, half of
// what the heap may still grow by.
std::optional<uint64_t> MemoryForWholeMix(const MemoryFacts& facts);

// The path MixPath::measured means for a mix of `frames` frames (16 bytes
// a frame): whole where it fits in MemoryForWholeMix of the facts at the
// root set for tests (the system's own by default), else two passes.
// Other paths stay as they are.
MixPath ChosenMixPath(MixPath path, int64_t frames);

// The whole mix of `samples` samples that MixPath::measured chose, or
// nothing where it cannot be had safely, and the song is rendered in two
// passes instead: where the system refuses to map it, or where the process's
// cgroup has a limit and, while the mix's pages are committed step by step,
// `room` (the cgroup's room now) falls below what the rest of the run needs.
// Committed in advance, the mix can no longer make the kernel kill a process
// of the group when it is written, whichever runs share the group.
std::optional<MixBuffer> TakeMeasuredWholeMix(size_t samples,
                                              const std::function<std::optional<uint64_t>()>& room);
// The same with the cgroup's room read at the root set for tests.
std::optional<MixBuffer> TakeMeasuredWholeMix(size_t samples);

// For tests: what MixPath::measured chooses from now on, whatever the
// memory; MixPath::measured restores the measurement.
void SetMeasuredMixPathForTests(MixPath path);

// For tests: where the memory facts are read from now on ("/" restores the
// system's own).
void SetMemoryRootForTests(std::string root);

}  // namespace vorlo::audio
