#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "lib/config/faults/decode_faults.h"
#include "lib/config/reading/node_tree.h"

namespace vorlo::config::detail {

// How much of a decoding aliases may drive. Each node decoded is a step;
// once more than 100 steps were alias-driven and more than 1000 were taken,
// the alias-driven share may not pass 0.99 up to 400000 steps, falling
// linearly to 0.10 from 4000000 on. A step can copy a long text, so the text
// aliases copy into the song is limited too. Past either limit decoding ends
// with "document contains excessive aliasing".
class AliasBudget {
 public:
  explicit AliasBudget(StoppingFaults& stops) : stops_(stops) {}

  // Taken for every node, so the common case stays inline.
  void Step(bool aliasDriven) {
    ++steps_;
    if (aliasDriven) ++aliasSteps_;
    if (aliasSteps_ > 100 && steps_ > 1000) CheckShare();
  }
  void CopyText(uint64_t bytes);

 private:
  void CheckShare();

  StoppingFaults& stops_;
  uint64_t steps_ = 0;
  uint64_t aliasSteps_ = 0;
  uint64_t aliasedTextBytes_ = 0;
};

// What decoding keeps to expand aliases safely: how deep it is inside alias
// expansions, whose steps and copied text count against the AliasBudget,
// and which anchored collections are being decoded, since an alias met
// inside its own anchored value would make that value hold itself without
// end. Its faults go to `stops`.
class AliasGuard {
 public:
  AliasGuard(const Document& doc, StoppingFaults& stops) : doc_(doc), stops_(stops), budget_(stops) {}

  bool insideAlias() const { return depth_ > 0; }
  // One node decoded.
  void CountStep() { budget_.Step(depth_ > 0); }
  // A text of `bytes` copied into the song.
  void CopyText(uint64_t bytes) {
    if (depth_ > 0) budget_.CopyText(bytes);
  }

  // Whether `alias` is met inside its own anchored value, which it would make
  // hold itself: a fault that stops the load, told to the stopping faults.
  bool ContainsItself(const Node& alias);
  void EnterAlias() { ++depth_; }
  void LeaveAlias() { --depth_; }

  // The node `id` is being decoded between these two.
  void BeginValue(NodeId id) {
    if (doc_.node(id).anchored && doc_.node(id).kind != NodeKind::Scalar) decoding_.insert(id);
  }
  void EndValue(NodeId id) { decoding_.erase(id); }

  // Counts the step for `id` and hands `body(id, node)` the node to decode:
  // an alias's anchored node, counted as one more step, or `id` itself. An
  // alias inside its own value gives false.
  template <typename Body>
  bool Visit(NodeId id, Body&& body) {
    CountStep();
    NodeId target = id;
    const Node* n = &doc_.node(id);
    const bool isAlias = n->kind == NodeKind::Alias;
    if (isAlias) {
      if (ContainsItself(*n)) return false;
      EnterAlias();
      CountStep();
      target = doc_.aliasTargetId(*n);
      n = &doc_.node(target);
    }
    // An anchored collection is the value being decoded while `body` runs.
    const bool tracked = n->anchored && n->kind != NodeKind::Scalar;
    if (tracked) decoding_.insert(target);
    const bool ok = body(target, *n);
    if (tracked) EndValue(target);
    if (isAlias) LeaveAlias();
    return ok;
  }

 private:
  const Document& doc_;
  StoppingFaults& stops_;
  AliasBudget budget_;
  int depth_ = 0;
  std::unordered_set<NodeId> decoding_;  // anchored collections being decoded
};

}  // namespace vorlo::config::detail
