#include "lib/config/faults/decode_faults.h"

#include <utility>

namespace vorlo::config::detail {
namespace {

// Carries a fault that ends decoding out of it, to Run.
struct Ended {
  std::string text;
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

void StoppingFaults::Stop(std::string text) {
  if (!readPast_) End(std::move(text));
  if (!first_) first_ = std::move(text);
}

void StoppingFaults::End(std::string text) { throw Ended{std::move(text)}; }

std::optional<LoadFailure> StoppingFaults::Run(const std::function<void()>& decode, const FaultList& faults,
                                               bool& whole) {
  try {
    decode();
  } catch (Ended& ended) {
    whole = false;
    return LoadFailure::Single({0, 0, first_ ? std::move(*first_) : std::move(ended.text)});
  }
  if (first_) return LoadFailure::Single({0, 0, std::move(*first_)});
  if (!faults.empty()) return faults.Failure();
  return std::nullopt;
}

}  // namespace vorlo::config::detail
