#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lib/config/reading/text_span.h"

namespace vorlo::config {

// Where each node of a document stands, for tools that point into the text.
// A song holds millions of nodes, so each keeps its line, column and end
// column (12 bytes), in chunks that never move as the table grows; an end
// line is kept apart for the few nodes that end on a later line than they
// begin (collections, scalars over several lines).
class SpanTable {
 public:
  void Set(uint32_t node, const TextSpan& span);
  // None for a node without a span.
  std::optional<TextSpan> At(uint32_t node) const;

 private:
  static constexpr uint32_t kChunkBits = 16;
  static constexpr uint32_t kChunkMask = (uint32_t{1} << kChunkBits) - 1;

  struct Packed {
    uint32_t line = 0;  // 0 for a node without a span
    uint32_t column = 0;
    uint32_t endColumn = 0;
  };

  std::vector<std::vector<Packed>> chunks_;
  std::unordered_map<uint32_t, uint32_t> endLines_;
};

}  // namespace vorlo::config
