/*
 * Works out what a scalar node stands for from its tag, style and text, then converts that to the
 * type a field asks for. ResolveScalar runs first and settles the kind; the conversions look at
 * that kind and leave their output alone when they refuse. A scalar that breaks its tag is
 * reported and falls back to text, so later steps still get a usable value.
 */
#include "lib/config/scalars/resolved_scalar.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace vorlo::config::detail {
namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes standard base64 with "=" padding. Line breaks (CR, LF) anywhere are
// ignored; any other stray character, missing padding or text after the
// padding makes it invalid.
std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') symbols += c;
  }
  // Line breaks are already gone, so this counts real symbols and padding only. Empty text passes
  // and decodes to no bytes.
  if (symbols.size() % 4 != 0) return std::nullopt;

  std::string out;
  out.reserve(symbols.size() / 4 * 3);
  for (size_t at = 0; at < symbols.size(); at += 4) {
    const bool last = at + 4 == symbols.size();
    uint32_t group = 0;
    int data = 0;  // symbols before any padding
    for (int i = 0; i < 4; ++i) {
      const char c = symbols[at + i];
      if (c == '=') {
        // Padding only closes the final group, after at least two symbols.
        if (!last || i < 2) return std::nullopt;
        for (int j = i; j < 4; ++j) {
          if (symbols[at + j] != '=') return std::nullopt;
        }
        break;
      }
      const int sextet = SextetOf(c);
      if (sextet < 0) return std::nullopt;
      // The four sextets fill 24 bits from the top, at shifts 18, 12, 6 and 0. "TWE=" gives 19, 22
      // and 4, so the group is 0x4D6100; with three data symbols only the first two bytes, "Ma",
      // are kept.
      group |= static_cast<uint32_t>(sextet) << (18 - 6 * i);
      ++data;
    }
    out += static_cast<char>(group >> 16);
    if (data >= 3) out += static_cast<char>((group >> 8) & 0xFF);
    if (data == 4) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

// Leaves `s` as text after the stopping fault `fault`.
void Stop(ResolvedScalar& s, LoadFault fault, StoppingFaults& stops) {
  stops.Stop(std::move(fault));
  // The value may already be classified: "!!int 1.5" arrives here as a float, and a number field
  // would take it without this reset.
  s.value = {};
  s.decoded.reset();
}

}  // namespace

ResolvedScalar ResolveScalar(const Document& doc, const Node& n, StoppingFaults& stops) {
  ResolvedScalar s;
  s.nodeText = doc.text(n);
  const std::string_view tag = doc.tag(n);
  if (tag == "!!str" || (tag.empty() && n.style != ScalarStyle::Plain)) return s;
  if (tag.empty()) {
    if (s.nodeText != "<<") s.value = ClassifyPlain(s.nodeText);
    return s;
  }
  if (tag == "!!binary") {
    s.decoded = DecodeBase64(s.nodeText);
    if (!s.decoded) Stop(s, LoadFault::Problem("!!binary value contains invalid base64 data"), stops);
    return s;
  }
  if (tag == "!!int" || tag == "!!float" || tag == "!!bool" || tag == "!!null" ||
      tag == "!!timestamp") {
    // The style is not looked at here, so a quoted "12" tagged "!!int" is an integer too.
    s.value = ClassifyPlain(s.nodeText);
    const std::string_view kind = KindTag(s.value.kind);
    if (kind == tag) return s;
    if (tag == "!!float" && kind == "!!int") {
      s.value.real = s.value.kind == ScalarKind::Int ? static_cast<double>(s.value.integer)
                                                     : static_cast<double>(s.value.largeInteger);
      // The kind changes last because the choice of member above still reads it.
      s.value.kind = ScalarKind::Float;
      return s;
    }
    Stop(s, LoadFault::TagMismatch(kind, s.nodeText, tag), stops);
    return s;
  }
  return s;  // any other tag leaves the scalar as text
}

bool ResolvesToNull(const Document& doc, const Node& scalar) {
  // Faults go to a local collector dropped on return, so asking this question reports nothing to
  // the caller.
  StoppingFaults unheeded(true);
  return ResolveScalar(doc, scalar, unheeded).value.kind == ScalarKind::Null;
}

std::string_view FaultTag(const Document& doc, const Node& n) {
  if (doc.hasTag(n)) return doc.tag(n);
  switch (n.kind) {
    case NodeKind::Sequence: return "!!seq";
    case NodeKind::Mapping: return "!!map";
    default: break;
  }
  if (n.style != ScalarStyle::Plain) return "!!str";
  const std::string_view text = doc.text(n);
  // ClassifyPlain sees this as ordinary text, which would show as "!!str".
  if (text == "<<") return "!!merge";
  return KindTag(ClassifyPlain(text).kind);
}

bool ToInt(const ResolvedScalar& s, int64_t& out) {
  if (s.value.kind == ScalarKind::Int) {
    out = s.value.integer;
    return true;
  }
  constexpr double limit = 9223372036854775808.0;
  const double f = s.value.real;
  // The negated test also refuses NaN, for which any ordered comparison is false. A LargeInt is
  // refused by its kind: 9223372036854775808 fails, yet 9223372036854775808.0 gives the largest
  // value.
  if (s.value.kind != ScalarKind::Float || !(f <= limit)) return false;
  if (f >= limit) {
    out = std::numeric_limits<int64_t>::max();
  } else if (f < -limit) {
    out = std::numeric_limits<int64_t>::min();
  } else {
    // Only values from -2^63 up to but not including 2^63 get here; casting others would be
    // undefined. 2.9 gives 2 and -2.9 gives -2.
    out = static_cast<int64_t>(f);
  }
  return true;
}

bool ToFloat(const ResolvedScalar& s, double& out) {
  switch (s.value.kind) {
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    case ScalarKind::Int: out = static_cast<double>(s.value.integer); return true;
    case ScalarKind::LargeInt: out = static_cast<double>(s.value.largeInteger); return true;
    case ScalarKind::Float: out = s.value.real; return true;
    default: return false;
  }
}

bool ToBool(const ResolvedScalar& s, bool& out) {
  static constexpr std::array<std::string_view, 8> yes = {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON"};
  static constexpr std::array<std::string_view, 8> no = {"n", "N", "no", "No", "NO", "off", "Off", "OFF"};
  if (s.value.kind == ScalarKind::Bool) {
    out = s.value.boolean;
    return true;
  }
  if (s.value.kind != ScalarKind::Text) return false;
  // Style no longer matters here, so a quoted "yes" is true. A quoted "true" is refused, since
  // that word counts only when classified as a boolean.
  const bool isYes = std::find(yes.begin(), yes.end(), s.text()) != yes.end();
  if (!isYes && std::find(no.begin(), no.end(), s.text()) == no.end()) return false;
  out = isYes;
  return true;
}

}  // namespace vorlo::config::detail
