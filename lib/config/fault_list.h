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
  // Adds a fault at `line` and `column` whose problem `problem()` makes only
  // when there is room to show it.
  template <typename MakeProblem>
  void AddMade(uint32_t line, uint32_t column, MakeProblem&& problem) {
    if (HasRoom()) {
      shown_.push_back({line, column, problem()});
    } else {
      ++hidden_;
    }
  }
  void CountHidden(uint64_t count) { hidden_ += count; }

  // The failure of a decoding that collected these faults.
  LoadFailure Failure() const;

 private:
  std::vector<LoadFault> shown_;
  uint64_t hidden_ = 0;
};

}  // namespace vorlo::config::detail
