#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "lib/config/alias_budget.h"
#include "lib/config/node_tree.h"

namespace vorlo::config::detail {

// What decoding keeps to expand aliases safely: how deep it is inside alias
// expansions, whose steps and copied text count against the AliasBudget,
// and which anchored collections are being decoded, since an alias met
// inside its own anchored value would make that value hold itself without
// end.
class AliasGuard {
 public:
  explicit AliasGuard(const Document& doc) : doc_(doc) {}

  bool insideAlias() const { return depth_ > 0; }
  // One node decoded.
  void CountStep() { budget_.Step(depth_ > 0); }
  // A text of `bytes` copied into the song.
  void CopyText(uint64_t bytes) {
    if (depth_ > 0) budget_.CopyText(bytes);
  }

  bool InsideItsValue(const Node& alias) const { return decoding_.contains(doc_.aliasTargetId(alias)); }
  // The fault that stops the load there: "anchor '%s' value contains itself".
  std::string SelfAliasFault(const Node& alias) const;
  void EnterAlias() { ++depth_; }
  void LeaveAlias() { --depth_; }

  // The node `id` is being decoded between these two.
  void BeginValue(NodeId id) {
    if (doc_.node(id).anchored && doc_.node(id).kind != NodeKind::Scalar) decoding_.insert(id);
  }
  void EndValue(NodeId id) { decoding_.erase(id); }

 private:
  const Document& doc_;
  AliasBudget budget_;
  int depth_ = 0;
  std::unordered_set<NodeId> decoding_;  // anchored collections being decoded
};

}  // namespace vorlo::config::detail
