#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/config/load_fault.h"

namespace vorlo::config::detail {

// The fault lines a decode collects. Past kMaxShown lines the rest are only
// counted, so a document with millions of faults costs no more than one with
// a thousand.
class FaultList {
 public:
  static constexpr size_t kMaxShown = 1000;

  bool empty() const { return shown_.empty(); }
  // Whether another line would be shown; callers skip building it otherwise.
  bool HasRoom() const { return shown_.size() < kMaxShown; }
  void Add(LoadFault fault);
  void CountHidden(uint64_t count) { hidden_ += count; }

  // The failure of a decoding that collected these faults.
  LoadFailure Failure() const;

 private:
  std::vector<LoadFault> shown_;
  uint64_t hidden_ = 0;
};

}  // namespace vorlo::config::detail
