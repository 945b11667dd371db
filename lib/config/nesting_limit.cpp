#include "lib/config/nesting_limit.h"

#include <yaml.h>

#include <algorithm>
#include <memory>

#include "lib/config/syntax_fault.h"

namespace vorlo::config::detail {
namespace {

// The block levels open at the start of a line are indented less than its
// first token, so they cannot outnumber its leading blanks; each further
// level on the line opens at a "-", "?" or ":". Every flow level opens at a
// bracket, and a token takes at least one byte. Text that cannot reach either
// limit this way needs no scan. UTF-8 keeps these characters one byte each.
bool MightReachLimits(std::string_view bytes) {
  // In UTF-16 a line-break byte can be half of another character.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  uint64_t deepestBlock = 0;
  uint64_t lineBound = 1;
  bool leading = true;
  uint64_t flowOpeners = 0;
  for (char c : bytes) {
    if (c == '\n' || c == '\r') {
      deepestBlock = std::max(deepestBlock, lineBound);
      lineBound = 1;
      leading = true;
      continue;
    }
    leading = leading && (c == ' ' || c == '\t');
    lineBound += leading || c == '-' || c == '?' || c == ':';
    flowOpeners += c == '[' || c == '{';
  }
  deepestBlock = std::max(deepestBlock, lineBound);
  return deepestBlock > kMaxNestingDepth || flowOpeners > kMaxNestingDepth ||
         flowOpeners * bytes.size() > kMaxFlowWork;
}

struct ParserDeleter {
  void operator()(yaml_parser_t* parser) const {
    yaml_parser_delete(parser);
    delete parser;
  }
};

// Tracks where the reader last noted a possible simple key on the block level,
// which is the construct a too-deep block sequence is reported against.
class SimpleKeyTracker {
 public:
  void See(const yaml_token_t& token) {
    const bool afterBreak = token.start_mark.line > lastEnd_.line;
    const bool allowed = allowed_ || afterBreak;
    switch (token.type) {
      case YAML_SCALAR_TOKEN:
        if (allowed) mark_ = token.start_mark;
        allowed_ = token.data.scalar.style == YAML_LITERAL_SCALAR_STYLE ||
                   token.data.scalar.style == YAML_FOLDED_SCALAR_STYLE;
        break;
      case YAML_ALIAS_TOKEN:
      case YAML_ANCHOR_TOKEN:
      case YAML_TAG_TOKEN:
        if (allowed) mark_ = token.start_mark;
        allowed_ = false;
        break;
      case YAML_FLOW_SEQUENCE_START_TOKEN:
      case YAML_FLOW_MAPPING_START_TOKEN:
        if (allowed) mark_ = token.start_mark;
        break;
      case YAML_FLOW_SEQUENCE_END_TOKEN:
      case YAML_FLOW_MAPPING_END_TOKEN:
      case YAML_DOCUMENT_START_TOKEN:
      case YAML_DOCUMENT_END_TOKEN:
      case YAML_VERSION_DIRECTIVE_TOKEN:
      case YAML_TAG_DIRECTIVE_TOKEN:
        allowed_ = false;
        break;
      case YAML_KEY_TOKEN:
        // A key found after the fact is inserted with no width; only an
        // explicit "?" counts as text read here.
        if (token.end_mark.index == token.start_mark.index) return;
        allowed_ = true;
        break;
      case YAML_VALUE_TOKEN:
      case YAML_BLOCK_ENTRY_TOKEN:
        allowed_ = true;
        break;
      default:
        return;  // inserted structure tokens take no text
    }
    lastEnd_ = token.end_mark;
  }

  // After a flow collection closes, text read inside it counts as one token.
  void SeeFlowEnd(const yaml_token_t& token) {
    allowed_ = false;
    lastEnd_ = token.end_mark;
  }

  const yaml_mark_t& mark() const { return mark_; }

 private:
  yaml_mark_t mark_{};
  yaml_mark_t lastEnd_{};
  bool allowed_ = true;
};

}  // namespace

std::optional<NestingFault> FindNestingFault(std::string_view bytes) {
  if (!MightReachLimits(bytes)) return std::nullopt;

  std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t);
  yaml_parser_initialize(parser.get());
  yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size());

  int blockDepth = 0;
  int flowDepth = 0;
  uint64_t flowWork = 0;
  bool inDocument = false;
  SimpleKeyTracker keys;
  const std::string problem = "exceeded max depth of " + std::to_string(kMaxNestingDepth);
  auto fault = [&](const yaml_mark_t& context, const yaml_mark_t& at) {
    return NestingFault{at.index, SyntaxFault(YAML_SCANNER_ERROR, context, at, problem.c_str())};
  };

  for (;;) {
    yaml_token_t token;
    if (!yaml_parser_scan(parser.get(), &token)) return std::nullopt;  // the parse reports it
    std::unique_ptr<yaml_token_t, decltype(&yaml_token_delete)> owned(&token, yaml_token_delete);
    const bool blockLevel = flowDepth == 0;
    flowWork += static_cast<uint64_t>(flowDepth);
    if (flowWork > kMaxFlowWork) {
      return NestingFault{token.start_mark.index,
                          SyntaxFault(YAML_SCANNER_ERROR, token.start_mark, token.start_mark,
                                      "too much content inside deeply nested flow collections")};
    }
    switch (token.type) {
      case YAML_STREAM_END_TOKEN:
        return std::nullopt;
      case YAML_STREAM_START_TOKEN:
      case YAML_VERSION_DIRECTIVE_TOKEN:
      case YAML_TAG_DIRECTIVE_TOKEN:
        break;
      case YAML_DOCUMENT_START_TOKEN:
        if (inDocument) return std::nullopt;  // later documents are not read
        inDocument = true;
        break;
      case YAML_DOCUMENT_END_TOKEN:
        if (inDocument) return std::nullopt;
        break;
      case YAML_BLOCK_SEQUENCE_START_TOKEN:
        inDocument = true;
        if (++blockDepth > kMaxNestingDepth) return fault(keys.mark(), token.start_mark);
        break;
      case YAML_BLOCK_MAPPING_START_TOKEN:
        inDocument = true;
        if (++blockDepth > kMaxNestingDepth) return fault(token.start_mark, token.start_mark);
        break;
      case YAML_BLOCK_END_TOKEN:
        blockDepth = std::max(blockDepth - 1, 0);
        break;
      case YAML_FLOW_SEQUENCE_START_TOKEN:
      case YAML_FLOW_MAPPING_START_TOKEN:
        inDocument = true;
        if (blockLevel) keys.See(token);
        if (++flowDepth > kMaxNestingDepth) return fault(token.start_mark, token.start_mark);
        continue;
      case YAML_FLOW_SEQUENCE_END_TOKEN:
      case YAML_FLOW_MAPPING_END_TOKEN:
        flowDepth = std::max(flowDepth - 1, 0);
        if (flowDepth == 0) keys.SeeFlowEnd(token);
        continue;
      default:
        inDocument = true;
        break;
    }
    if (blockLevel) keys.See(token);
  }
}

}  // namespace vorlo::config::detail
