#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "lib/config/faults/decode_faults.h"
#include "lib/config/reading/node_tree.h"

namespace vorlo::config::detail {

// The repeated keys of one mapping: keys of the same kind with the same text.
// Finding them takes one pass over the keys, and the pairs are reported in
// order of the first key, then the second.
class RepeatedKeys {
 public:
  static RepeatedKeys Find(const Document& doc, const Node& mapping);

  bool any() const { return pairs_ != 0; }

  // Adds "line %d: mapping key %#v already defined at line %d" for every
  // pair; those beyond the list's room are only counted.
  void Report(const Document& doc, const Node& mapping, FaultList& faults) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // For each key (by position among the keys), the position of the next key
  // equal to it, or kNone.
  std::vector<uint32_t> next_;
  uint64_t pairs_ = 0;
};

// The repeated keys of the mappings a decoding meets, reported as they are
// met. Only a mapping reached through an alias can be met more than once, so
// only those keep what was found.
class RepeatedKeyCheck {
 public:
  // Whether `mapping` (node `id`) has repeated keys; reports them if so.
  bool Found(const Document& doc, NodeId id, const Node& mapping, bool throughAlias, FaultList& faults);

 private:
  std::unordered_map<NodeId, RepeatedKeys> aliased_;
};

}  // namespace vorlo::config::detail
