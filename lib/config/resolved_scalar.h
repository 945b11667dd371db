#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/config/node_tree.h"
#include "lib/config/scalar_value.h"
#include "lib/config/shown_text.h"

namespace vorlo::config::detail {

// A scalar node as a field sees it, after its style and explicit tag.
struct ResolvedScalar {
  ScalarValue value;  // kind Text for anything a field can only take as text
  std::string_view nodeText;
  std::optional<std::string> decoded;  // the bytes of a !!binary scalar

  // What a text field takes.
  std::string_view text() const { return decoded ? std::string_view(*decoded) : nodeText; }
};

// Quoted, block and "!!str" scalars are text; plain ones are classified; a
// core-schema tag must match the text's kind ("!!float" also takes an
// integer); "!!binary" is decoded; any other tag leaves text. A text that
// does not fit its tag (showing the text as `shown` says), or bad base64, is
// a fault that stops the load: thrown as LoadStop, or, given `stop`, kept
// there with the scalar left as text.
ResolvedScalar ResolveScalar(const Document& doc, const Node& scalar, SongText shown,
                             std::string* stop = nullptr);

}  // namespace vorlo::config::detail
