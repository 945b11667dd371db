#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorlo::config::detail {

inline constexpr int kMaxNestingDepth = 10000;

struct NestingFault {
  size_t index;      // reader position (characters from the start) of the offending token
  std::string text;  // the complete "yaml: ..." fault
};

// Finds the first point in the first document where block indentation levels
// or open flow brackets go deeper than kMaxNestingDepth. The YAML reader has
// no such limit of its own, so this runs over the token stream beforehand.
std::optional<NestingFault> FindNestingFault(std::string_view bytes);

}  // namespace vorlo::config::detail
