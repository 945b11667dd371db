#include "schema/song_schema.h"

namespace vorlo::schema {

int64_t Song::CalculateTotalLength() const {
  // Unsigned arithmetic wraps where signed overflow would be undefined.
  return static_cast<int64_t>(static_cast<uint64_t>(Length) * 4u);
}

}  // namespace vorlo::schema
