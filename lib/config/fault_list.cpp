#include "lib/config/fault_list.h"

namespace vorlo::config::detail {

void FaultList::Add(std::string line) {
  if (HasRoom()) {
    shown_.push_back(std::move(line));
  } else {
    ++hidden_;
  }
}

std::string FaultList::Text() const {
  std::string text = "yaml: unmarshal errors:";
  for (const std::string& line : shown_) {
    text += "\n  ";
    text += line;
  }
  if (hidden_ != 0) text += "\n  too many errors, " + std::to_string(hidden_) + " more not shown";
  return text;
}

}  // namespace vorlo::config::detail
