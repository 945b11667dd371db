#pragma once

#include <cstddef>
#include <span>

#include "lib/platform/error.h"
#include "lib/platform/file.h"

namespace vorlo::audio::detail {

// The writer's block: 8192 samples, one write each.
inline constexpr size_t blockSamples = 8192;

// The samples of a WAV file, made in pieces in order: piece k holds samples
// [begin(k), begin(k + 1)), and begin(pieces()) is their count.
class SampleSource {
 public:
  virtual size_t pieces() const = 0;
  virtual size_t begin(size_t piece) const = 0;
  // The final (scaled) values of `piece`, made on `thread` (from 0, below
  // the producers given to writeBlocks); valid until that thread's next call.
  virtual std::span<double> produce(unsigned thread, size_t piece) = 0;

 protected:
  ~SampleSource() = default;
};

// Writes the samples of `source` as 16-bit values to `file`, one write per
// block in order, and returns the first write's error. Up to `producers`
// threads make and convert the pieces ahead of the writer into a ring of
// at least `ringSamples` values (more where pieces are long: two pieces a
// producer, so that producers seldom wait and the piece the writer waits
// for always has room), whose places the writer hands back once written. With no producers, or
// where the system refuses their thread, the writer makes each piece itself
// when it needs it. On a failed write the producers stop; pieces not yet
// taken are never made.
MaybeError writeBlocks(platform::OutputFile& file, SampleSource& source, unsigned producers,
                       size_t ringSamples);

}  // namespace vorlo::audio::detail
