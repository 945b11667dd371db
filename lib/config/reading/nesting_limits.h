#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/config/faults/load_fault.h"

// The two limits the YAML reader is held to before it reads a document: how
// deep collections nest, and how much it reads inside open flow brackets.

namespace vorlo::config::detail {

// Block indentation levels, and separately open flow brackets.
inline constexpr int kMaxNestingDepth = 10000;

// The reader's work for each token grows with the number of open flow
// brackets, so a long text deep inside them would take hours to read. The sum
// over all tokens of the flow depth they are read at is limited to this,
// which admits every document that reads in reasonable time (measured in
// docs/performance.md) and refuses the ones that would take hours.
inline constexpr uint64_t kMaxFlowWork = 3'000'000'000;

struct NestingFault {
  size_t index;         // reader position (characters from the start) of the offending token
  LoadFailure failure;  // a syntax fault, or lack of memory
};

// Finds the first point in the first document where block indentation levels
// or open flow brackets go deeper than kMaxNestingDepth, or the flow work
// passes `maxFlowWork`: a fault of either limit. The YAML reader has no such limits of its own, so
// this runs over the token stream beforehand. A scan that cannot go on for
// want of memory is a fault at the start, as nothing past it was checked.
std::optional<NestingFault> FindNestingLimitFault(std::string_view bytes, uint64_t maxFlowWork = kMaxFlowWork);

}  // namespace vorlo::config::detail
