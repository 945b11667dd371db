#pragma once

namespace vorlo::audio {

// The processors this process may run on (its affinity mask, as taskset or
// a container sets it), at least 1.
unsigned usableCores();

}  // namespace vorlo::audio
