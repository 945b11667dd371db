#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  void Add(std::string line);
  void CountHidden(uint64_t count) { hidden_ += count; }

  // "yaml: unmarshal errors:" and one indented line per fault.
  std::string Text() const;

 private:
  std::vector<std::string> shown_;
  uint64_t hidden_ = 0;
};

}  // namespace vorlo::config::detail
