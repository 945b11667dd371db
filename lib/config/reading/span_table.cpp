/*
 * A node's high bits choose its chunk and its low 16 bits the slot, so node 65537 is slot 1 of
 * chunk 1.
 */
#include "lib/config/reading/span_table.h"

namespace vorlo::config {

void SpanTable::Set(uint32_t node, const TextSpan& span) {
  const uint32_t chunk = node >> kChunkBits;
  while (chunks_.size() <= chunk) chunks_.emplace_back().resize(size_t{kChunkMask} + 1);
  chunks_[chunk][node & kChunkMask] = {span.line, span.column, span.endColumn};
  if (span.endLine != span.line) {
    endLines_[node] = span.endLine;
  } else {
    // A node set again with a one-line span must lose its earlier end line, or At would still
    // return it.
    endLines_.erase(node);
  }
}

std::optional<TextSpan> SpanTable::At(uint32_t node) const {
  const uint32_t chunk = node >> kChunkBits;
  if (chunk >= chunks_.size()) return std::nullopt;
  const Packed& packed = chunks_[chunk][node & kChunkMask];
  if (packed.line == 0) return std::nullopt;
  const auto endLine = endLines_.find(node);
  return TextSpan{packed.line, packed.column, endLine != endLines_.end() ? endLine->second : packed.line,
                  packed.endColumn};
}

}  // namespace vorlo::config
