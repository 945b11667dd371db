#pragma once

#include <optional>

#include "lib/check/diagnostic.h"
#include "lib/config/faults/load_fault.h"

namespace vorlo::check {

// The note under a syntax fault that people often make (a tab for
// indentation, a key without its colon, a key indented off its block, a
// bracket or quote left open), at the line where the mistake is written,
// which for a fault in the structure may lie after the one the reader
// names; none for other faults.
std::optional<Diagnostic> SyntaxHint(const config::LoadFault& fault, const config::ReaderMarks& reader);

}  // namespace vorlo::check
