#pragma once

#include <cstdint>

#include "lib/config/resolved_scalar.h"

namespace vorlo::config::detail {

// What the number and boolean fields take of a scalar that is not null. Each
// stores the value and returns true, or returns false for a type fault.

// An integer in the signed 64-bit range, or a floating-point value not above
// 2^63 that is not NaN: truncated toward zero, saturating below the range,
// and 2^63 giving the largest value.
bool ToInt(const ResolvedScalar& s, int64_t& out);

// Any integer, large ones included, or any floating-point value.
bool ToFloat(const ResolvedScalar& s, double& out);

// A boolean, or one of the texts y, yes, on and n, no, off in their three
// spellings of case.
bool ToBool(const ResolvedScalar& s, bool& out);

}  // namespace vorlo::config::detail
