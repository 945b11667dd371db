#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/config/fault_list.h"
#include "lib/config/load_fault.h"
#include "lib/config/node_tree.h"
#include "lib/config/resolved_scalar.h"
#include "lib/config/shown_text.h"

namespace vorlo::config::detail {

// The faults that stop the load, as decoding meets them. A plain load throws
// the first (LoadStop) and ends there. A load that reads past them keeps the
// first as the load's error and goes on with what it is about left out, so
// that a tool can still tell of the rest of the document.
class StoppingFaults {
 public:
  explicit StoppingFaults(bool readPast) : readPast_(readPast) {}

  void Stop(std::string text);
  // ResolveScalar, with a fault that stops the load met as Stop meets it.
  ResolvedScalar Resolve(const Document& doc, const Node& scalar, SongText shown) {
    if (!readPast_) return ResolveScalar(doc, scalar, shown);
    return ResolveReadingPast(doc, scalar, shown);
  }

  // Runs `decode` and gives the load's failure: the first fault that stopped
  // it, else the fault lines collected in `faults`, if any. `whole` turns
  // false when a thrown fault (excessive aliasing, even when reading past)
  // cut decoding short.
  std::optional<LoadFailure> Run(const std::function<void()>& decode, const FaultList& faults, bool& whole);

 private:
  ResolvedScalar ResolveReadingPast(const Document& doc, const Node& scalar, SongText shown);

  const bool readPast_;
  std::optional<std::string> first_;  // the first fault read past
};

}  // namespace vorlo::config::detail
