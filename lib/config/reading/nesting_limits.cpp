#include "lib/config/reading/nesting_limits.h"

#include <yaml.h>

#include <algorithm>
#include <array>
#include <memory>

#include "lib/config/reading/yaml_parser.h"
#include "lib/platform/error.h"

namespace vorlo::config::detail {
namespace {

// The block levels open at the start of a line are indented less than its
// first token, so they cannot outnumber its leading blanks; each further
// level on the line opens at a "-", "?" or ":". Every flow level opens at a
// bracket and closes at one. Inside brackets a closing bracket is a token
// unless it lies in a quoted text, a comment, a tag or a directive, so until
// one of them may begin there, counting brackets up and down never falls
// below the reader's flow depth. Their marks begin nothing right after a
// letter or digit, inside a word such as F#4. No token starts at a blank, and
// at most two (a key's and the one it is found at) start at any other byte or
// at the end. Text that cannot reach a limit by these bounds needs no scan.
// UTF-8 keeps these characters one byte each.
enum class ByteClass : uint8_t { Other, Blank, LineBreak, Opener, Closer, Indicator, Mark };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (unsigned char c : std::string_view(" \t")) classes[c] = ByteClass::Blank;
  for (unsigned char c : std::string_view("\n\r")) classes[c] = ByteClass::LineBreak;
  for (unsigned char c : std::string_view("[{")) classes[c] = ByteClass::Opener;
  for (unsigned char c : std::string_view("]}")) classes[c] = ByteClass::Closer;
  for (unsigned char c : std::string_view("-?:")) classes[c] = ByteClass::Indicator;
  for (unsigned char c : std::string_view("'\"#!%")) classes[c] = ByteClass::Mark;
  return classes;
}();

ByteClass ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

bool IsWordByte(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool MightReachLimits(std::string_view bytes, uint64_t maxFlowWork) {
  // In UTF-16 a line-break byte can be half of another character.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  uint64_t deepestBlock = 0;
  uint64_t lineBound = 1;
  bool leading = true;
  uint64_t flowDepth = 0;
  uint64_t deepestFlow = 0;
  uint64_t flowWork = 0;
  const size_t size = bytes.size();
  for (size_t i = 0; i < size; ++i) {
    const ByteClass kind = ClassOf(bytes[i]);
    if (kind == ByteClass::Blank) {
      lineBound += leading;
      continue;
    }
    if (kind == ByteClass::LineBreak) {
      deepestBlock = std::max(deepestBlock, lineBound);
      lineBound = 1;
      leading = true;
      continue;
    }
    leading = false;
    if (kind == ByteClass::Other) {
      // Most of a song is words: their bytes change nothing but the work.
      size_t end = i + 1;
      while (end < size && ClassOf(bytes[end]) == ByteClass::Other) ++end;
      flowWork += 2 * flowDepth * (end - i);
      i = end - 1;
      continue;
    }
    flowWork += 2 * flowDepth;
    switch (kind) {
      case ByteClass::Opener:
        deepestFlow = std::max(deepestFlow, ++flowDepth);
        break;
      case ByteClass::Closer:
        flowDepth -= flowDepth > 0;
        break;
      case ByteClass::Indicator:
        ++lineBound;
        break;
      default:  // a mark
        if (flowDepth > 0 && (i == 0 || !IsWordByte(bytes[i - 1]))) return true;
        break;
    }
  }
  flowWork += 2 * flowDepth;
  deepestBlock = std::max(deepestBlock, lineBound);
  return deepestBlock > kMaxNestingDepth || deepestFlow > kMaxNestingDepth || flowWork > maxFlowWork;
}

bool IsBlockToken(yaml_token_type_t type) {
  return type == YAML_BLOCK_SEQUENCE_START_TOKEN || type == YAML_BLOCK_MAPPING_START_TOKEN ||
         type == YAML_BLOCK_END_TOKEN;
}

}  // namespace

std::optional<NestingFault> FindNestingLimitFault(std::string_view bytes, uint64_t maxFlowWork) {
  if (!MightReachLimits(bytes, maxFlowWork)) return std::nullopt;

  // Past a point where the scan had to stop, the limits are unchecked, so
  // the read must not go on: a scan without memory ends it there and then.
  const NestingFault outOfMemory{0, LoadFailure::Whole(LoadFault::Problem(std::string(kNotEnoughMemory)))};
  const Parser parser = OpenParser(bytes);
  if (!parser) return outOfMemory;

  int blockDepth = 0;
  int flowDepth = 0;
  uint64_t flowWork = 0;
  bool inDocument = false;
  const std::string problem = "exceeded max depth of " + std::to_string(kMaxNestingDepth);
  // The fault lies in the collection that would be one level too deep, and
  // its line is where that collection starts.
  auto fault = [&](const yaml_mark_t& start) {
    return NestingFault{start.index,
                        LoadFailure::Single(SyntaxFault(YAML_SCANNER_ERROR, start, start, problem.c_str()))};
  };

  for (;;) {
    yaml_token_t token;
    if (!yaml_parser_scan(parser.get(), &token)) {
      if (parser->error == YAML_MEMORY_ERROR) return outOfMemory;
      return std::nullopt;  // a fault of the text: the parse reports it
    }
    std::unique_ptr<yaml_token_t, decltype(&yaml_token_delete)> owned(&token, yaml_token_delete);
    // A scanner in an error state gives empty tokens for ever; this one has
    // recorded no fault, so none is left to tell but that it could not go on.
    if (token.type == YAML_NO_TOKEN) {
      return NestingFault{0, LoadFailure::Single(SyntaxFault(parser->error, parser->context_mark,
                                                             parser->problem_mark, parser->problem))};
    }
    flowWork += static_cast<uint64_t>(flowDepth);
    if (flowWork > maxFlowWork) {
      return NestingFault{token.start_mark.index,
                          LoadFailure::Single(SyntaxFault(YAML_SCANNER_ERROR, token.start_mark, token.start_mark,
                                                          "too much content inside deeply nested flow collections"))};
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
      case YAML_BLOCK_MAPPING_START_TOKEN:
      case YAML_FLOW_SEQUENCE_START_TOKEN:
      case YAML_FLOW_MAPPING_START_TOKEN: {
        inDocument = true;
        int& depth = IsBlockToken(token.type) ? blockDepth : flowDepth;
        if (++depth > kMaxNestingDepth) return fault(token.start_mark);
        break;
      }
      case YAML_BLOCK_END_TOKEN:
      case YAML_FLOW_SEQUENCE_END_TOKEN:
      case YAML_FLOW_MAPPING_END_TOKEN: {
        int& depth = IsBlockToken(token.type) ? blockDepth : flowDepth;
        depth = std::max(depth - 1, 0);
        break;
      }
      default:
        inDocument = true;
        break;
    }
  }
}

}  // namespace vorlo::config::detail
