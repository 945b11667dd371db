/*
 * Builds a parsed document as flat, growing stores that refer to each other by index. A node's
 * text, tag or alias name is stored before the node itself. A collection is added without
 * children, and SetChildren fills in its range once they have ids.
 */
#include "lib/config/reading/node_tree.h"

namespace vorlo::config::detail {

Document::Document() : tags_{std::string()} {}

void Document::Reserve(size_t inputSize) {
  // Texts are taken from the input, which they never outgrow by much.
  texts_.reserve(inputSize);
}

NodeId Document::AddNode(const Node& n) {
  // Id 65537 is slot 1 of chunk 1: a chunk opens at each multiple of 65536 and, reserved in full,
  // never moves its nodes.
  if ((nodeCount_ & kChunkMask) == 0) chunks_.emplace_back().reserve(size_t{1} << kChunkBits);
  chunks_.back().push_back(n);
  return nodeCount_++;
}

Document::TextRange Document::AddText(std::string_view text) {
  const TextRange range{static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
  texts_.append(text);
  return range;
}

NodeId Document::AddScalar(ScalarStyle style, uint32_t line, std::string_view text,
                           std::string_view tag) {
  Node n;
  n.style = style;
  n.line = line;
  n.tag = tag.empty() ? 0 : InternTag(tag);
  const TextRange range = AddText(text);
  n.first = range.begin;
  n.count = range.size;
  return AddNode(n);
}

NodeId Document::AddCollection(NodeKind kind, uint32_t line, std::string_view tag) {
  Node n;
  n.kind = kind;
  n.line = line;
  n.tag = tag.empty() ? 0 : InternTag(tag);
  return AddNode(n);
}

NodeId Document::AddAlias(uint32_t line, std::string_view name, NodeId target) {
  Node n;
  n.kind = NodeKind::Alias;
  n.line = line;
  n.first = target;
  // Read before the push below, so it is the index the name gets.
  n.count = static_cast<uint32_t>(aliasNames_.size());
  aliasNames_.push_back(AddText(name));
  return AddNode(n);
}

void Document::SetChildren(NodeId id, std::span<const NodeId> children) {
  Node& n = mutableNode(id);
  n.first = static_cast<uint32_t>(children_.size());
  n.count = static_cast<uint32_t>(children.size());
  children_.insert(children_.end(), children.begin(), children.end());
}

uint32_t Document::InternTag(std::string_view tag) {
  // A repeated tag keeps its first index; a new one takes the next, from 1 up, as the constructor
  // fills 0.
  auto [entry, added] = tagIds_.try_emplace(std::string(tag), static_cast<uint32_t>(tags_.size()));
  if (added) tags_.emplace_back(tag);
  return entry->second;
}

}  // namespace vorlo::config::detail
