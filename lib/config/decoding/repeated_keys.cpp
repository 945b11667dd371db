/*
 * Finds the keys a mapping repeats and reports each pair of equal keys as a fault. Find links
 * equal keys into chains and counts their pairs, Report walks the chains while the fault list has
 * room, and RepeatedKeyCheck joins the two. Chains hold positions among the keys, so the node of
 * key i is entry 2 * i of the mapping.
 */
#include "lib/config/decoding/repeated_keys.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>


namespace vorlo::config::detail {
namespace {

using KeyIdentity = std::pair<NodeKind, std::string_view>;

struct KeyIdentityHash {
  size_t operator()(const KeyIdentity& key) const {
    return std::hash<std::string_view>()(key.second) * 31 + static_cast<size_t>(key.first);
  }
};

// Small mappings, the usual case, are compared pair by pair.
constexpr size_t kPairwiseLimit = 16;

}  // namespace

RepeatedKeys RepeatedKeys::Find(const Document& doc, const Node& mapping) {
  const auto entries = doc.children(mapping);
  const size_t keys = entries.size() / 2;
  // The kind is part of the identity, so an alias key never equals a scalar key with the same
  // text.
  auto identity = [&](size_t key) {
    const Node& n = doc.node(entries[2 * key]);
    return KeyIdentity(n.kind, doc.text(n));
  };

  RepeatedKeys found;
  if (keys <= kPairwiseLimit) {
    bool any = false;
    for (size_t i = 0; i < keys && !any; ++i) {
      for (size_t j = i + 1; j < keys && !any; ++j) any = identity(i) == identity(j);
    }
    if (!any) return found;
  }

  // For the keys a, b, a, a this ends with next_ = 2, kNone, 3, kNone and later = 2, 0, 1, 0, so
  // pairs_ is 3.
  found.next_.assign(keys, kNone);
  // Walking backwards, each key's count of later equal keys is one more than
  // that of the next equal key.
  std::vector<uint32_t> later(keys, 0);
  std::unordered_map<KeyIdentity, uint32_t, KeyIdentityHash> seen;
  seen.reserve(keys);
  for (size_t i = keys; i-- > 0;) {
    auto [entry, added] = seen.try_emplace(identity(i), static_cast<uint32_t>(i));
    if (!added) {
      found.next_[i] = entry->second;
      later[i] = later[entry->second] + 1;
      // The map moves on to the nearest equal key, so an earlier one links to it and no link of
      // the chain is skipped.
      entry->second = static_cast<uint32_t>(i);
      found.pairs_ += later[i];
    }
  }
  if (found.pairs_ == 0) found.next_.clear();
  return found;
}

void RepeatedKeys::Report(const Document& doc, const Node& mapping, FaultList& faults) const {
  const auto entries = doc.children(mapping);
  uint64_t reported = 0;
  for (size_t i = 0; i < next_.size() && faults.HasRoom(); ++i) {
    const Node& first = doc.node(entries[2 * i]);
    for (uint32_t j = next_[i]; j != kNone && faults.HasRoom(); j = next_[j]) {
      const Node& again = doc.node(entries[2 * j]);
      faults.Add(LoadFault::RepeatedKey(again.line, doc.column(entries[2 * j]), doc.text(again), first.line));
      ++reported;
    }
  }
  // With 3 pairs of which one was added, 2 are counted as hidden.
  faults.CountHidden(pairs_ - reported);
}

bool RepeatedKeyCheck::Found(const Document& doc, NodeId id, const Node& mapping, bool throughAlias,
                             FaultList& faults) {
  const RepeatedKeys* repeated = nullptr;
  std::optional<RepeatedKeys> once;
  if (throughAlias) {
    // Only the finding is kept: each further visit through an alias reports the same pairs again.
    auto cached = aliased_.find(id);
    if (cached == aliased_.end()) cached = aliased_.emplace(id, RepeatedKeys::Find(doc, mapping)).first;
    repeated = &cached->second;
  } else {
    once = RepeatedKeys::Find(doc, mapping);
    repeated = &*once;
  }
  if (!repeated->any()) return false;
  repeated->Report(doc, mapping, faults);
  return true;
}

}  // namespace vorlo::config::detail
