#include "lib/config/reading/yaml_reader.h"

#include <yaml.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/config/reading/nesting_limits.h"
#include "lib/config/reading/yaml_parser.h"

namespace vorlo::config::detail {
namespace {

constexpr std::string_view kCoreTagPrefix = "tag:yaml.org,2002:";

std::string_view View(const yaml_char_t* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// The explicit tag as the tree keeps it: core-schema tags in "!!" form. The
// non-specific "!" (also written "!<!>") makes a scalar text, so scalars keep
// it; on a list or mapping it changes nothing and is dropped.
std::string ShortTag(const yaml_char_t* raw, NodeKind kind) {
  std::string_view tag = View(raw);
  if (tag == "!" && kind != NodeKind::Scalar) return {};
  if (tag.starts_with(kCoreTagPrefix)) return "!!" + std::string(tag.substr(kCoreTagPrefix.size()));
  return std::string(tag);
}

ScalarStyle StyleOf(yaml_scalar_style_t style) {
  switch (style) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: return ScalarStyle::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return ScalarStyle::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE: return ScalarStyle::Literal;
    case YAML_FOLDED_SCALAR_STYLE: return ScalarStyle::Folded;
    default: return ScalarStyle::Plain;
  }
}

struct EventDeleter {
  void operator()(yaml_event_t* event) const { yaml_event_delete(event); }
};

TextSpan SpanOf(const yaml_event_t& event) {
  return {static_cast<uint32_t>(event.start_mark.line + 1), static_cast<uint32_t>(event.start_mark.column + 1),
          static_cast<uint32_t>(event.end_mark.line + 1), static_cast<uint32_t>(event.end_mark.column + 1)};
}

// Builds the tree from the reader's events with an explicit stack of open
// collections, so nesting depth costs heap, not call stack.
class TreeBuilder {
 public:
  TreeBuilder(Document& doc, NodeSpans spans) : doc_(doc), keepSpans_(spans == NodeSpans::Keep) {}

  // Returns the fault of an alias without an earlier anchor.
  std::optional<LoadFault> Add(const yaml_event_t& event) {
    const auto line = static_cast<uint32_t>(event.start_mark.line + 1);
    switch (event.type) {
      case YAML_SCALAR_EVENT: {
        const auto& s = event.data.scalar;
        std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
        NodeId id = doc_.AddScalar(StyleOf(s.style), line, text, ShortTag(s.tag, NodeKind::Scalar));
        Anchor(s.anchor, id);
        Attach(id, event);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
        Open(NodeKind::Sequence, event, event.data.sequence_start.anchor, event.data.sequence_start.tag);
        break;
      case YAML_MAPPING_START_EVENT:
        Open(NodeKind::Mapping, event, event.data.mapping_start.anchor, event.data.mapping_start.tag);
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        Close(event);
        break;
      case YAML_ALIAS_EVENT: {
        std::string_view name = View(event.data.alias.anchor);
        auto anchored = anchors_.find(std::string(name));
        if (anchored == anchors_.end()) return LoadFault::UnknownAnchor(name);
        Attach(doc_.AddAlias(line, name, anchored->second), event);
        break;
      }
      default:
        break;
    }
    return std::nullopt;
  }

 private:
  struct OpenCollection {
    NodeId id;
    std::vector<NodeId> children;
  };

  void Anchor(const yaml_char_t* anchor, NodeId id) {
    // A later anchor of the same name takes over for the aliases after it.
    if (anchor == nullptr) return;
    anchors_[std::string(View(anchor))] = id;
    doc_.MarkAnchored(id);
  }

  void Attach(NodeId id, const yaml_event_t& event) {
    if (keepSpans_) doc_.SetSpan(id, SpanOf(event));
    if (depth_ == 0) {
      doc_.root = id;
    } else {
      open_[depth_ - 1].children.push_back(id);
    }
  }

  void Open(NodeKind kind, const yaml_event_t& event, const yaml_char_t* anchor, const yaml_char_t* tag) {
    NodeId id = doc_.AddCollection(kind, static_cast<uint32_t>(event.start_mark.line + 1), ShortTag(tag, kind));
    Anchor(anchor, id);
    Attach(id, event);
    // Levels keep their vectors, so their capacity is reused.
    if (depth_ == open_.size()) open_.emplace_back();
    open_[depth_].id = id;
    open_[depth_].children.clear();
    ++depth_;
  }

  void Close(const yaml_event_t& event) {
    --depth_;
    const NodeId id = open_[depth_].id;
    doc_.SetChildren(id, open_[depth_].children);
    if (keepSpans_) {
      TextSpan span = *doc_.span(id);  // set when the collection opened
      span.endLine = static_cast<uint32_t>(event.end_mark.line + 1);
      span.endColumn = static_cast<uint32_t>(event.end_mark.column + 1);
      doc_.SetSpan(id, span);
    }
  }

  Document& doc_;
  const bool keepSpans_;
  std::vector<OpenCollection> open_;
  size_t depth_ = 0;
  std::unordered_map<std::string, NodeId> anchors_;
};

}  // namespace

Result<Document, LoadFailure> ReadDocument(std::string_view bytes, NodeSpans spans) {
  // The tree keeps 32-bit offsets; its texts never outgrow the input by more
  // than half (UTF-16 becoming UTF-8), and songs are read up to 256 MiB.
  if (bytes.size() > (size_t{1} << 31)) return LoadFailure::Single(LoadFault::Problem("input too large"));
  const std::optional<NestingFault> nesting = FindNestingLimitFault(bytes);

  const Parser parser = OpenParser(bytes);
  if (!parser) return LoadFailure::Whole(LoadFault::Problem(std::string(kNotEnoughMemory)));

  Document doc;
  doc.Reserve(bytes.size());
  TreeBuilder builder(doc, spans);
  for (;;) {
    yaml_event_t event;
    // A reader in an error state gives empty events for ever, so an empty
    // one ends the read as its failure does.
    if (!yaml_parser_parse(parser.get(), &event) || event.type == YAML_NO_EVENT) {
      const yaml_parser_t& p = *parser;
      // The token scan met the nesting limit before any fault of the text
      // itself; only a structural fault ahead of that point comes first.
      if (nesting && (p.error != YAML_PARSER_ERROR || p.problem_mark.index >= nesting->index)) {
        return nesting->failure;
      }
      if (p.error == YAML_MEMORY_ERROR) return LoadFailure::Whole(LoadFault::Problem(std::string(kNotEnoughMemory)));
      LoadFailure failure = LoadFailure::Single(SyntaxFault(p.error, p.context_mark, p.problem_mark, p.problem));
      failure.reader = ReaderMarksOf(p, bytes);
      return failure;
    }
    std::unique_ptr<yaml_event_t, EventDeleter> owned(&event);
    if (nesting && event.start_mark.index >= nesting->index) return nesting->failure;
    if (event.type == YAML_DOCUMENT_END_EVENT || event.type == YAML_STREAM_END_EVENT) break;
    if (auto fault = builder.Add(event)) return LoadFailure::Single(std::move(*fault));
  }
  return doc;
}

}  // namespace vorlo::config::detail
