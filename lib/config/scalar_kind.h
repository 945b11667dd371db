#pragma once

#include <string_view>

#include "lib/config/scalar_value.h"

namespace vorlo::config::detail {

// Classifies the text of a plain scalar: null and boolean words, infinities
// and NaN, dates, integers (decimal, 0x, 0o, 0b, leading-0 octal, "_" ignored)
// and floating-point numbers; anything else is text.
ScalarValue ClassifyPlain(std::string_view text);

// The kind tag that faults show for a kind: "!!null", "!!bool", "!!int",
// "!!float", "!!timestamp" or "!!str".
std::string_view KindTag(ScalarKind kind);

}  // namespace vorlo::config::detail
