#include "lib/config/faults/load_fault.h"

#include "lib/platform/format.h"

namespace vorlo::config {
namespace {

std::string LinePart(uint32_t line) { return line == 0 ? std::string() : "line " + std::to_string(line) + ": "; }

}  // namespace

std::string Shown(std::string_view text, SongText shown) {
  return shown == SongText::Escaped ? platform::Escape(text) : std::string(text);
}

LoadFailure LoadFailure::Whole(std::string text, int code) {
  LoadFailure failure;
  failure.kind = Kind::Whole;
  failure.faults.push_back({0, 0, std::move(text)});
  failure.code = code;
  return failure;
}

LoadFailure LoadFailure::Single(LoadFault fault) {
  LoadFailure failure;
  failure.faults.push_back(std::move(fault));
  return failure;
}

std::string HiddenFaultsText(uint64_t hidden) {
  return "too many errors, " + std::to_string(hidden) + " more not shown";
}

std::string LoadErrorText(const LoadFailure& failure) {
  switch (failure.kind) {
    case LoadFailure::Kind::Whole: return failure.faults.front().problem;
    case LoadFailure::Kind::Single: {
      const LoadFault& fault = failure.faults.front();
      return "yaml: " + LinePart(fault.line) + fault.problem;
    }
    case LoadFailure::Kind::Collected: break;
  }
  std::string text = "yaml: unmarshal errors:";
  for (const LoadFault& fault : failure.faults) {
    text += "\n  ";
    text += LinePart(fault.line);
    text += fault.problem;
  }
  if (failure.hidden != 0) text += "\n  " + HiddenFaultsText(failure.hidden);
  return text;
}

}  // namespace vorlo::config
