#pragma once

#include <cstdint>

namespace vorlo::config {

// Where a part of a song file stands, from its first character to just past
// its last. Lines and columns count from 1; columns count characters, not
// bytes.
struct TextSpan {
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t endLine = 0;
  uint32_t endColumn = 0;
};

}  // namespace vorlo::config
