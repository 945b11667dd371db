/*
 * Collects up to kMaxShown faults in order, then only counts; Failure copies both out and leaves
 * the list unchanged.
 */
#include "lib/config/fault_list.h"

namespace vorlo::config::detail {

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

}  // namespace vorlo::config::detail
