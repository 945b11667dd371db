/*
 * Gathers what goes wrong in a decoding into the one failure it returns. A fault that stops the
 * load hides the collected lines, since Run returns it before it looks at the list.
 */
#include "lib/config/faults/decode_faults.h"

#include <utility>

namespace vorlo::config::detail {
namespace {

// Carries a fault that ends decoding out of it, to Run.
struct Ended {
  LoadFault fault;
};

}  // namespace

void FaultList::Add(LoadFault fault) {
  if (HasRoom()) {
    shown_.push_back(std::move(fault));
  } else {
    ++hidden_;
  }
}

LoadFailure FaultList::Failure() const {
  LoadFailure failure;
  failure.kind = LoadFailure::Kind::Collected;
  failure.faults = shown_;
  failure.hidden = hidden_;
  return failure;
}

void StoppingFaults::Stop(LoadFault fault) {
  // End throws, so a plain load never reaches the next line with the moved-from fault.
  if (!readPast_) End(std::move(fault));
  if (!first_) first_ = std::move(fault);
}

void StoppingFaults::End(LoadFault fault) { throw Ended{std::move(fault)}; }

std::optional<LoadFailure> StoppingFaults::Run(const std::function<void()>& decode, const FaultList& faults,
                                               bool& whole) {
  try {
    decode();
  } catch (Ended& ended) {
    whole = false;
    // A fault read past earlier wins over the one that ended decoding, as it came first.
    return LoadFailure::Single(first_ ? std::move(*first_) : std::move(ended.fault));
  }
  if (first_) return LoadFailure::Single(std::move(*first_));
  if (!faults.empty()) return faults.Failure();
  return std::nullopt;
}

}  // namespace vorlo::config::detail
