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

  // Counts the step for `id` and hands `body(id, node)` the node to decode:
  // an alias's anchored node, counted as one more step, or `id` itself. An
  // alias inside its own value is a fault that stops the load, handed to
  // `stop(text)`, and gives false.
  template <typename Body, typename Stop>
  bool Visit(NodeId id, Body&& body, Stop&& stop) {
    CountStep();
    const Node& n = doc_.node(id);
    if (n.kind != NodeKind::Alias) return DecodeValue(id, n, body);
    if (InsideItsValue(n)) {
      stop(SelfAliasFault(n));
      return false;
    }
    EnterAlias();
    CountStep();
    const NodeId target = doc_.aliasTargetId(n);
    const bool ok = DecodeValue(target, doc_.node(target), body);
    LeaveAlias();
    return ok;
  }

 private:
  // Runs `body` on a node that is not an alias, as the value being decoded.
  template <typename Body>
  bool DecodeValue(NodeId id, const Node& n, Body& body) {
    if (!n.anchored || n.kind == NodeKind::Scalar) return body(id, n);
    BeginValue(id);
    const bool ok = body(id, n);
    EndValue(id);
    return ok;
  }

  const Document& doc_;
  AliasBudget budget_;
  int depth_ = 0;
  std::unordered_set<NodeId> decoding_;  // anchored collections being decoded
};

}  // namespace vorlo::config::detail
