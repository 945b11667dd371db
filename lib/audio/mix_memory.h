#pragma once

#include <cstdint>
#include <optional>

#include "lib/audio/generator.h"

namespace vorlo::audio {

// The memory a whole mix may take: half of the least of
//   - the address space left under the process's limit (RLIMIT_AS, as
//     `ulimit -v` sets it) beyond what the process has mapped already, and
//     likewise its data limit (RLIMIT_DATA) beyond its data;
//   - the memory its cgroup may still charge: the limit less the usage, for
//     the process's group and each group above it (v2 memory.max and
//     memory.current; v1 memory.limit_in_bytes and memory.usage_in_bytes);
//   - the memory the system reports available (MemAvailable).
// Half, because the rest of the run, the threads' stacks and the file's
// pages in the system's cache need room beside the mix. Nothing when none
// of these is known: then every mix is taken to fit. In WebAssembly, half
// of what the heap may still grow by.
std::optional<uint64_t> MemoryForWholeMix();

// The path MixPath::measured means for a mix of `frames` frames (16 bytes
// a frame): whole where it fits in MemoryForWholeMix, else two passes.
// Other paths stay as they are.
MixPath ChosenMixPath(MixPath path, int64_t frames);

// For tests: what MixPath::measured chooses from now on, whatever the
// memory; MixPath::measured restores the measurement.
void SetMeasuredMixPathForTests(MixPath path);

}  // namespace vorlo::audio
