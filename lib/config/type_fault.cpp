/*
 * Words the fault for a value of the wrong type, with FaultTag choosing the tag that
 * TypeFaultProblem puts in front of the text.
 */
#include "lib/config/type_fault.h"

#include "lib/config/scalar_kind.h"

namespace vorlo::config::detail {

std::string_view FaultTag(const Document& doc, const Node& n) {
  if (doc.hasTag(n)) return doc.tag(n);
  switch (n.kind) {
    case NodeKind::Sequence: return "!!seq";
    case NodeKind::Mapping: return "!!map";
    default: break;
  }
  // Quoted "12" is text whatever it looks like, so only plain scalars go on to be classified.
  if (n.style != ScalarStyle::Plain) return "!!str";
  const std::string_view text = doc.text(n);
  if (text == "<<") return "!!merge";
  return KindTag(ClassifyPlain(text).kind);
}
std::string TypeFaultProblem(const Document& doc, const Node& n, std::string_view into, SongText shown) {
  const std::string_view tag = FaultTag(doc, n);
  std::string problem = "cannot unmarshal ";
  problem += Shown(tag, shown);
  if (tag != "!!seq" && tag != "!!map") {
    const std::string_view text = doc.text(n);
    problem += " `";
    // Ten bytes are shown whole; the eleven of "abcdefghijk" become "abcdefg...", so a cut text is
    // never longer than an uncut one.
    if (text.size() > 10) {
      problem += Shown(text.substr(0, 7), shown);
      problem += "...";
    } else {
      problem += Shown(text, shown);
    }
    problem += '`';
  }
  problem += " into ";
  problem += into;
  return problem;
}

}  // namespace vorlo::config::detail
