#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/config/aliases/alias_guard.h"
#include "lib/config/faults/decode_faults.h"
#include "lib/config/reading/node_tree.h"

namespace vorlo::config::detail {

// Whether `key` is a merge key: "<<" tagged "!!merge", or plain and untagged.
inline bool IsMergeKey(const Document& doc, const Node& key) {
  if (key.kind != NodeKind::Scalar || doc.text(key) != "<<") return false;
  return doc.hasTag(key) ? doc.tag(key) == "!!merge" : key.style == ScalarStyle::Plain;
}

inline constexpr const char* kMergeFault = "map merge requires map or sequence of maps as the value";

// Walks the value of a "<<" key: a mapping, an alias of one, or a list of
// such, merged depth first and in order. `merge(id, mapping)` applies the
// keys of each merged mapping and gives the value of its own "<<" key, if
// any, which is walked next. Steps and aliases count and are guarded as
// anywhere else. It runs on an explicit work list so that long chains of
// merges cannot exhaust the call stack. Any other value, and an alias inside
// its own value, is a fault that stops the load, told to `stops` and left
// out.
template <typename Merge>
void WalkMerges(const Document& doc, NodeId value, AliasGuard& aliases, StoppingFaults& stops, Merge&& merge) {
  // A merged mapping, or a list of them, is being decoded until the merges
  // nested in it are done; End then takes it, or the alias of it, off.
  enum class Step { Value, Entry, End };
  std::vector<std::pair<Step, NodeId>> work{{Step::Value, value}};
  while (!work.empty()) {
    const auto [step, id] = work.back();
    work.pop_back();
    const Node& n = doc.node(id);
    if (step == Step::End) {
      if (n.kind == NodeKind::Alias) {
        aliases.LeaveAlias();
        aliases.EndValue(doc.aliasTargetId(n));
      } else {
        aliases.EndValue(id);
      }
      continue;
    }
    if (step == Step::Value && n.kind == NodeKind::Sequence) {
      aliases.BeginValue(id);
      work.emplace_back(Step::End, id);
      const auto entries = doc.children(n);
      for (size_t i = entries.size(); i-- > 0;) work.emplace_back(Step::Entry, entries[i]);
      continue;
    }
    if (n.kind == NodeKind::Alias && aliases.ContainsItself(n)) continue;
    const bool isMapping = n.kind == NodeKind::Mapping ||
                           (n.kind == NodeKind::Alias && doc.aliasTarget(n).kind == NodeKind::Mapping);
    if (!isMapping) {
      stops.Stop(LoadFault::Problem(kMergeFault));
      continue;
    }

    aliases.CountStep();
    NodeId target = id;
    if (n.kind == NodeKind::Alias) {
      aliases.EnterAlias();
      aliases.CountStep();
      target = doc.aliasTargetId(n);
    }
    aliases.BeginValue(target);
    work.emplace_back(Step::End, id);
    if (const std::optional<NodeId> nested = merge(target, doc.node(target))) {
      work.emplace_back(Step::Value, *nested);
    }
  }
}

}  // namespace vorlo::config::detail
