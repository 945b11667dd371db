/*
 * Builds the fault text that Visit hands to its stop callback before returning false.
 */
#include "lib/config/alias_guard.h"

namespace vorlo::config::detail {

std::string AliasGuard::SelfAliasFault(const Node& alias) const {
  return "anchor '" + std::string(doc_.text(alias)) + "' value contains itself";
}

}  // namespace vorlo::config::detail
