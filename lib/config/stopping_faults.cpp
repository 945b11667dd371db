/*
 * Ranks what decoding met: a fault that stops the load comes before the collected fault lines, and
 * the earliest such fault before later ones.
 */
#include "lib/config/stopping_faults.h"

#include <utility>

#include "lib/config/load_stop.h"

namespace vorlo::config::detail {

void StoppingFaults::Stop(std::string text) {
  if (!readPast_) throw LoadStop{std::move(text)};
  if (!first_) first_ = std::move(text);
}

ResolvedScalar StoppingFaults::ResolveReadingPast(const Document& doc, const Node& scalar, SongText shown) {
  std::string stop;
  ResolvedScalar s = ResolveScalar(doc, scalar, shown, &stop);
  if (!stop.empty()) Stop(std::move(stop));
  return s;
}

std::optional<LoadFailure> StoppingFaults::Run(const std::function<void()>& decode, const FaultList& faults,
                                               bool& whole) {
  try {
    decode();
  } catch (LoadStop& stop) {
    whole = false;
    // Decoding can throw even when reading past faults; one remembered before the throw was met
    // first, so it is the one reported.
    return LoadFailure::Single({0, 0, first_ ? std::move(*first_) : std::move(stop.text)});
  }
  if (first_) return LoadFailure::Single({0, 0, std::move(*first_)});
  if (!faults.empty()) return faults.Failure();
  return std::nullopt;
}

}  // namespace vorlo::config::detail
