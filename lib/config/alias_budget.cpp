#include "lib/config/alias_budget.h"

#include <string>

#include "lib/config/load_stop.h"

namespace vorlo::config::detail {
namespace {

constexpr uint64_t kAliasRatioLow = 400000;
constexpr uint64_t kAliasRatioHigh = 4000000;
constexpr uint64_t kMaxAliasedTextBytes = uint64_t{64} << 20;

// Alias expansion may drive most of the decoding of a small document but
// only a tenth of a very large one.
double AllowedAliasRatio(uint64_t steps) {
  if (steps <= kAliasRatioLow) return 0.99;
  if (steps >= kAliasRatioHigh) return 0.10;
  return 0.99 - 0.89 * (static_cast<double>(steps - kAliasRatioLow) /
                        static_cast<double>(kAliasRatioHigh - kAliasRatioLow));
}

[[noreturn]] void Stop() { throw LoadStop{"document contains excessive aliasing"}; }

}  // namespace

void AliasBudget::CheckShare() const {
  if (static_cast<double>(aliasSteps_) / static_cast<double>(steps_) > AllowedAliasRatio(steps_)) Stop();
}

void AliasBudget::CopyText(uint64_t bytes) {
  aliasedTextBytes_ += bytes;
  if (aliasedTextBytes_ > kMaxAliasedTextBytes) Stop();
}

}  // namespace vorlo::config::detail
