#include "lib/config/fault_list.h"

namespace vorlo::config::detail {

void FaultList::Add(uint32_t line, std::string problem) {
  if (HasRoom()) {
    shown_.push_back({line, std::move(problem)});
  } else {
    ++hidden_;
  }
}

std::string FaultList::HiddenLine() const {
  if (hidden_ == 0) return {};
  return "too many errors, " + std::to_string(hidden_) + " more not shown";
}

std::string FaultList::Text() const {
  std::string text = "yaml: unmarshal errors:";
  for (const Fault& fault : shown_) {
    text += "\n  line " + std::to_string(fault.line) + ": ";
    text += fault.problem;
  }
  if (hidden_ != 0) text += "\n  " + HiddenLine();
  return text;
}

}  // namespace vorlo::config::detail
