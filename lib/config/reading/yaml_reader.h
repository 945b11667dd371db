#pragma once

#include <string_view>

#include "lib/config/faults/load_fault.h"
#include "lib/config/reading/node_tree.h"
#include "lib/platform/error.h"

namespace vorlo::config::detail {

enum class NodeSpans : bool { Omit, Keep };

// Parses the first YAML document of `bytes` (UTF-8, or UTF-16 after a
// byte-order mark) into a node tree; later documents are not read. An empty
// stream gives a document without a root. Fails with a syntax fault, nesting
// beyond the depth limit, or an alias met before its anchor. With
// NodeSpans::Keep the document knows where each node stands.
Result<Document, LoadFailure> ReadDocument(std::string_view bytes, NodeSpans spans = NodeSpans::Omit);

}  // namespace vorlo::config::detail
