#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlo::config::detail {

enum class NodeKind : uint8_t { Scalar, Sequence, Mapping, Alias };

enum class ScalarStyle : uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

using NodeId = uint32_t;

// One node of a parsed YAML document. Nodes live in a Document and refer to
// each other by index, so a deep tree is built and freed without recursion.
struct Node {
  NodeKind kind = NodeKind::Scalar;
  ScalarStyle style = ScalarStyle::Plain;
  bool anchored = false;  // aliases may refer to it
  uint32_t line = 0;      // where the node begins, from 1
  uint32_t tag = 0;       // index into Document::tags; 0 is "no explicit tag"
  uint32_t textBegin = 0; // scalar text, or an alias's anchor name
  uint32_t textSize = 0;
  // Sequence and mapping: range in Document::children (a mapping holds key,
  // value, key, value...). Alias: `first` is the anchored node.
  uint32_t first = 0;
  uint32_t count = 0;
};

// A parsed document: its nodes, their texts and explicit tags. Tags are kept
// in their short form ("!!int" rather than the full core-schema name).
class Document {
 public:
  Document();

  std::optional<NodeId> root;

  const Node& node(NodeId id) const { return nodes_[id]; }
  std::string_view text(const Node& n) const {
    return std::string_view(texts_).substr(n.textBegin, n.textSize);
  }
  std::string_view tag(const Node& n) const { return tags_[n.tag]; }
  bool hasTag(const Node& n) const { return n.tag != 0; }
  std::span<const NodeId> children(const Node& n) const {
    return std::span<const NodeId>(children_).subspan(n.first, n.count);
  }
  const Node& aliasTarget(const Node& n) const { return nodes_[n.first]; }
  NodeId aliasTargetId(const Node& n) const { return n.first; }

  // Building, in document order. `inputSize` sizes the storage up front.
  void Reserve(size_t inputSize);
  NodeId AddNode(NodeKind kind, ScalarStyle style, uint32_t line, std::string_view text,
                 std::string_view tag);
  void SetChildren(NodeId id, std::span<const NodeId> children);
  void SetAliasTarget(NodeId id, NodeId target) { nodes_[id].first = target; }
  void MarkAnchored(NodeId id) { nodes_[id].anchored = true; }

 private:
  uint32_t InternTag(std::string_view tag);

  std::vector<Node> nodes_;
  std::vector<NodeId> children_;
  std::string texts_;
  std::vector<std::string> tags_;
  std::unordered_map<std::string, uint32_t> tagIds_;
};

}  // namespace vorlo::config::detail
