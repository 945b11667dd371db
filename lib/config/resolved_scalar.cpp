/*
 * Decides what a scalar node stands for from its tag, its style and its text. An untagged plain
 * text takes the kind that ClassifyPlain gives it, while a core tag is checked against that kind.
 * Both faults leave through Stopped, so a caller that passes `stop` must look at that string to
 * tell a fault from an ordinary text scalar.
 */
#include "lib/config/resolved_scalar.h"

#include <utility>

#include "lib/config/base64.h"
#include "lib/config/load_stop.h"
#include "lib/config/scalar_kind.h"

namespace vorlo::config::detail {
namespace {

// The scalar `s` as text after the fault `text`, or the fault thrown.
ResolvedScalar Stopped(ResolvedScalar s, std::string text, std::string* stop) {
  if (stop == nullptr) throw LoadStop{std::move(text)};
  *stop = std::move(text);
  // The classification is already stored when a tag does not match: `!!int 1.5` arrives here as
  // Float 1.5 and must leave as Text.
  s.value = {};
  s.decoded.reset();
  return s;
}

}  // namespace

ResolvedScalar ResolveScalar(const Document& doc, const Node& n, SongText shown, std::string* stop) {
  ResolvedScalar s;
  s.nodeText = doc.text(n);
  const std::string_view tag = doc.tag(n);
  // A quoted "12" without a tag ends here, so it never becomes an integer.
  if (tag == "!!str" || (tag.empty() && n.style != ScalarStyle::Plain)) return s;
  if (tag.empty()) {
    if (s.nodeText != "<<") s.value = ClassifyPlain(s.nodeText);
    return s;
  }
  if (tag == "!!binary") {
    s.decoded = DecodeBase64(s.nodeText);
    if (!s.decoded) return Stopped(std::move(s), "!!binary value contains invalid base64 data", stop);
    return s;
  }
  if (tag == "!!int" || tag == "!!float" || tag == "!!bool" || tag == "!!null" ||
      tag == "!!timestamp") {
    s.value = ClassifyPlain(s.nodeText);
    // Large integers also give "!!int", so `!!int 9223372036854775808` matches its tag.
    const std::string_view kind = KindTag(s.value.kind);
    if (kind == tag) return s;
    // `!!float 3` is classified as Int 3 and becomes Float 3.0. Integers beyond 2^53 may be
    // rounded by the cast.
    if (tag == "!!float" && kind == "!!int") {
      s.value.real = s.value.kind == ScalarKind::Int ? static_cast<double>(s.value.integer)
                                                     : static_cast<double>(s.value.largeInteger);
      s.value.kind = ScalarKind::Float;
      return s;
    }
    std::string fault = "cannot decode " + std::string(kind) + " `" + Shown(s.nodeText, shown) + "` as a " +
                        std::string(tag);
    return Stopped(std::move(s), std::move(fault), stop);
  }
  return s;  // any other tag leaves the scalar as text
}

}  // namespace vorlo::config::detail
