#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/config/reading/span_table.h"
#include "lib/config/reading/text_span.h"

namespace vorlo::config::detail {

enum class NodeKind : uint8_t { Scalar, Sequence, Mapping, Alias };

enum class ScalarStyle : uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

using NodeId = uint32_t;

// One node of a parsed YAML document. Nodes live in a Document and refer to
// each other by index, so a deep tree is built and freed without recursion.
// A large song holds millions of them, so the two ranges share their fields.
struct Node {
  NodeKind kind = NodeKind::Scalar;
  ScalarStyle style = ScalarStyle::Plain;
  bool anchored = false;  // aliases may refer to it
  uint32_t line = 0;      // where the node begins, from 1
  uint32_t tag = 0;       // index into Document::tags; 0 is "no explicit tag"
  // Scalar: its text in Document::texts. Sequence and mapping: range in
  // Document::children (a mapping holds key, value, key, value...). Alias:
  // `first` is the anchored node and `count` the index of its anchor name.
  uint32_t first = 0;
  uint32_t count = 0;
};

// A parsed document: its nodes, their texts and explicit tags. Tags are kept
// in their short form ("!!int" rather than the full core-schema name).
class Document {
 public:
  Document();

  std::optional<NodeId> root;

  const Node& node(NodeId id) const { return chunks_[id >> kChunkBits][id & kChunkMask]; }
  std::string_view text(const Node& n) const {
    if (n.kind == NodeKind::Alias) return Text(aliasNames_[n.count]);
    if (n.kind != NodeKind::Scalar) return {};
    return Text({n.first, n.count});
  }
  std::string_view tag(const Node& n) const { return tags_[n.tag]; }
  bool hasTag(const Node& n) const { return n.tag != 0; }
  std::span<const NodeId> children(const Node& n) const {
    if (n.kind != NodeKind::Sequence && n.kind != NodeKind::Mapping) return {};
    return std::span<const NodeId>(children_).subspan(n.first, n.count);
  }
  // Kept only for tools that point into the text; none otherwise.
  std::optional<TextSpan> span(NodeId id) const { return spans_.At(id); }
  uint32_t column(NodeId id) const {
    const std::optional<TextSpan> found = spans_.At(id);
    return found ? found->column : 0;
  }
  // The spans, for tools that keep them past the document.
  SpanTable TakeSpans() { return std::move(spans_); }
  const Node& aliasTarget(const Node& n) const { return node(n.first); }
  NodeId aliasTargetId(const Node& n) const { return n.first; }

  // Building, in document order. `inputSize` sizes the text storage up front.
  void Reserve(size_t inputSize);
  NodeId AddScalar(ScalarStyle style, uint32_t line, std::string_view text, std::string_view tag);
  NodeId AddCollection(NodeKind kind, uint32_t line, std::string_view tag);
  NodeId AddAlias(uint32_t line, std::string_view name, NodeId target);
  void SetChildren(NodeId id, std::span<const NodeId> children);
  void MarkAnchored(NodeId id) { mutableNode(id).anchored = true; }
  void SetSpan(NodeId id, const TextSpan& span) { spans_.Set(id, span); }

 private:
  // Nodes are kept in chunks of a fixed capacity, so a growing tree never
  // moves (and for a moment holds twice) what it already has.
  static constexpr uint32_t kChunkBits = 16;
  static constexpr uint32_t kChunkMask = (uint32_t{1} << kChunkBits) - 1;

  struct TextRange {
    uint32_t begin;
    uint32_t size;
  };

  std::string_view Text(TextRange range) const {
    return std::string_view(texts_).substr(range.begin, range.size);
  }
  TextRange AddText(std::string_view text);
  Node& mutableNode(NodeId id) { return chunks_[id >> kChunkBits][id & kChunkMask]; }
  NodeId AddNode(const Node& n);
  uint32_t InternTag(std::string_view tag);

  std::vector<std::vector<Node>> chunks_;
  uint32_t nodeCount_ = 0;
  std::vector<NodeId> children_;
  std::string texts_;
  std::vector<TextRange> aliasNames_;
  SpanTable spans_;
  std::vector<std::string> tags_;
  std::unordered_map<std::string, uint32_t> tagIds_;
};

}  // namespace vorlo::config::detail
