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

  // One fault line: "line N: " and the problem.
  struct Fault {
    uint32_t line;
    std::string problem;
  };

  bool empty() const { return shown_.empty(); }
  // Whether another line would be shown; callers skip building it otherwise.
  bool HasRoom() const { return shown_.size() < kMaxShown; }
  void Add(uint32_t line, std::string problem);
  void CountHidden(uint64_t count) { hidden_ += count; }

  const std::vector<Fault>& shown() const { return shown_; }
  // The closing line that counts the faults not shown; empty when none are hidden.
  std::string HiddenLine() const;

  // "yaml: unmarshal errors:" and one indented line per fault.
  std::string Text() const;

 private:
  std::vector<Fault> shown_;
  uint64_t hidden_ = 0;
};

}  // namespace vorlo::config::detail
