#pragma once

#include <cstdint>
#include <span>

namespace vorlo::audio::detail {

// Each sample as a 16-bit value in little-endian order, into `out` (as many
// values as samples): clamped to ±1 (a NaN passes the clamp), multiplied by
// 32767 and truncated toward zero; a NaN gives 0.
void toPCM16(std::span<const double> samples, int16_t* out);

}  // namespace vorlo::audio::detail
