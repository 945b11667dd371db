#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "lib/config/faults/load_fault.h"

// The faults a decoding meets. Most are fault lines, collected while
// decoding goes on (FaultList); a few stop the load (StoppingFaults).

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
  // Adds the fault `fault()` makes, made only when there is room to show it.
  template <typename MakeFault>
  void AddMade(MakeFault&& fault) {
    if (HasRoom()) {
      shown_.push_back(fault());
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

// The faults that stop the load, and the one rule for them. A plain load
// ends at the first. A load that reads past them keeps the first as the
// load's error and goes on with what it is about left out, so that a tool can
// still tell of the rest of the document; only excessive aliasing (End) ends
// that load too, as reading past it would cost what its limit guards against.
class StoppingFaults {
 public:
  explicit StoppingFaults(bool readPast) : readPast_(readPast) {}

  void Stop(LoadFault fault);
  [[noreturn]] void End(LoadFault fault);

  // Runs `decode` and gives the load's failure: the first fault that stopped
  // it, else the fault lines collected in `faults`, if any. `whole` turns
  // false when a fault ended decoding before the end of the document.
  std::optional<LoadFailure> Run(const std::function<void()>& decode, const FaultList& faults, bool& whole);

 private:
  const bool readPast_;
  std::optional<LoadFault> first_;  // the first fault read past
};

}  // namespace vorlo::config::detail
