#pragma once

#include <string>

namespace vorlo::config::detail {

// Thrown inside decoding for a fault that ends the load at once, discarding
// the fault lines collected so far; `text` follows "yaml: ".
struct LoadStop {
  std::string text;
};

}  // namespace vorlo::config::detail
