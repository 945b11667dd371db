#include "lib/config/node_tree.h"

#include <algorithm>


namespace vorlo::config::detail {

// Slot 0 holds the empty tag, so interned tags start at 1 and 0 can mean none.
Document::Document() : tags_{std::string()} {}

void Document::Reserve(size_t inputSize) {
  // Texts are taken from the input, and a node takes a few bytes of it; past
  // a million nodes the vectors grow as needed instead of guessing big.
  texts_.reserve(inputSize);
  const size_t nodes = std::min<size_t>(inputSize / 8, size_t{1} << 20);
  nodes_.reserve(nodes);
  children_.reserve(nodes);
}

NodeId Document::AddNode(NodeKind kind, ScalarStyle style, uint32_t line, std::string_view text,
                         std::string_view tag) {
  Node n;
  n.kind = kind;
  n.style = style;
  n.line = line;
  n.tag = tag.empty() ? 0 : InternTag(tag);
  n.textBegin = static_cast<uint32_t>(texts_.size());
  n.textSize = static_cast<uint32_t>(text.size());
  texts_.append(text);
  nodes_.push_back(n);
  return static_cast<NodeId>(nodes_.size() - 1);
}

void Document::SetChildren(NodeId id, std::span<const NodeId> children) {
  nodes_[id].first = static_cast<uint32_t>(children_.size());
  nodes_[id].count = static_cast<uint32_t>(children.size());
  children_.insert(children_.end(), children.begin(), children.end());
}

uint32_t Document::InternTag(std::string_view tag) {
  auto [entry, added] = tagIds_.try_emplace(std::string(tag), static_cast<uint32_t>(tags_.size()));
  if (added) tags_.emplace_back(tag);
  return entry->second;
}

}  // namespace vorlo::config::detail
