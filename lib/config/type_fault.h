#pragma once

#include <string>
#include <string_view>

#include "lib/config/node_tree.h"
#include "lib/config/shown_text.h"

namespace vorlo::config::detail {

// The kind tag a fault line shows for a node: its explicit tag, else
// "!!seq", "!!map", "!!str" for quoted and block scalars, "!!merge" for a
// plain "<<", or the class of a plain scalar's text.
std::string_view FaultTag(const Document& doc, const Node& n);

// The problem of a fault line for a value a field of type `into` cannot
// take: "cannot unmarshal TAG `TEXT` into TYPE", the text cut to its first
// 7 bytes and "..." past 10 bytes, and left out for lists and mappings; the
// tag and the text shown as `shown` says.
std::string TypeFaultProblem(const Document& doc, const Node& n, std::string_view into, SongText shown);

}  // namespace vorlo::config::detail
