#include "lib/config/aliases/alias_guard.h"

namespace vorlo::config::detail {
namespace {

constexpr uint64_t kAliasRatioLow = 400000;
constexpr uint64_t kAliasRatioHigh = 4000000;
constexpr uint64_t kMaxAliasedTextBytes = uint64_t{64} << 20;
constexpr const char* kExcessiveAliasing = "document contains excessive aliasing";

// Alias expansion may drive most of the decoding of a small document but
// only a tenth of a very large one.
double AllowedAliasRatio(uint64_t steps) {
  if (steps <= kAliasRatioLow) return 0.99;
  if (steps >= kAliasRatioHigh) return 0.10;
  return 0.99 - 0.89 * (static_cast<double>(steps - kAliasRatioLow) /
                        static_cast<double>(kAliasRatioHigh - kAliasRatioLow));
}

}  // namespace

void AliasBudget::CheckShare() {
  if (static_cast<double>(aliasSteps_) / static_cast<double>(steps_) > AllowedAliasRatio(steps_)) {
    stops_.End(LoadFault::Problem(kExcessiveAliasing));
  }
}

void AliasBudget::CopyText(uint64_t bytes) {
  aliasedTextBytes_ += bytes;
  if (aliasedTextBytes_ > kMaxAliasedTextBytes) stops_.End(LoadFault::Problem(kExcessiveAliasing));
}

bool AliasGuard::ContainsItself(const Node& alias) {
  if (!decoding_.contains(doc_.aliasTargetId(alias))) return false;
  stops_.Stop(LoadFault::SelfAlias(doc_.text(alias)));
  return true;
}

}  // namespace vorlo::config::detail
