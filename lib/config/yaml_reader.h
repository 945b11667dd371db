#pragma once

#include <string_view>

#include "lib/config/node_tree.h"
#include "lib/platform/error.h"

namespace vorlo::config::detail {

// Parses the first YAML document of `bytes` (UTF-8, or UTF-16 after a
// byte-order mark) into a node tree; later documents are not read. An empty
// stream gives a document without a root. Fails with the complete
// "yaml: ..." text of a syntax fault, of nesting beyond the depth limit, or
// of an alias met before its anchor.
Result<Document> ReadDocument(std::string_view bytes);

}  // namespace vorlo::config::detail
