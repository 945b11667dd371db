#pragma once

#include <cstdint>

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

}  // namespace vorlo::config::detail
