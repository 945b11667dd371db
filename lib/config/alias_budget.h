#pragma once

#include <cstdint>

namespace vorlo::config::detail {

// How much of a decoding aliases may drive. Each node decoded is a step;
// once more than 100 steps were alias-driven and more than 1000 were taken,
// the alias-driven share may not pass 0.99 up to 400000 steps, falling
// linearly to 0.10 from 4000000 on. A step can copy a long text, so the text
// aliases copy into the song is limited too. Past either limit the load
// stops with "document contains excessive aliasing" (LoadStop).
class AliasBudget {
 public:
  // Taken for every node, so the common case stays inline.
  void Step(bool aliasDriven) {
    ++steps_;
    if (aliasDriven) ++aliasSteps_;
    if (aliasSteps_ > 100 && steps_ > 1000) CheckShare();
  }
  void CopyText(uint64_t bytes);

 private:
  void CheckShare() const;

  uint64_t steps_ = 0;
  uint64_t aliasSteps_ = 0;
  uint64_t aliasedTextBytes_ = 0;
};

}  // namespace vorlo::config::detail
