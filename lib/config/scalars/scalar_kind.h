#pragma once

#include <cstdint>
#include <string_view>

namespace vorlo::config::detail {

enum class ScalarKind { Null, Bool, Int, LargeInt, Float, Timestamp, Text };

// What a scalar's text stands for. Only the member that matches `kind` is set.
struct ScalarValue {
  ScalarKind kind = ScalarKind::Text;
  bool boolean = false;
  int64_t integer = 0;        // Int
  uint64_t largeInteger = 0;  // LargeInt: above the signed 64-bit range
  double real = 0;            // Float
};

// Classifies the text of a plain scalar: null and boolean words, infinities
// and NaN, dates, integers (decimal, 0x, 0o, 0b, leading-0 octal, "_" ignored)
// and floating-point numbers; anything else is text.
ScalarValue ClassifyPlain(std::string_view text);

// The kind tag that faults show for a kind: "!!null", "!!bool", "!!int",
// "!!float", "!!timestamp" or "!!str".
std::string_view KindTag(ScalarKind kind);

}  // namespace vorlo::config::detail
