#include "lib/audio/panned_add.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lib/audio/sample_loop.h"

namespace vorlo::audio::detail {
namespace {

// Eight doubles, which each build of the loop splits into the vectors it has.
using Doubles8 = double __attribute__((vector_size(64)));

void addFrames(double* frames, const double* tone, size_t begin, size_t end, double leftGain,
               double rightGain) {
  for (size_t i = begin; i < end; ++i) {
    frames[2 * i] += tone[i] * leftGain;
    frames[2 * i + 1] += tone[i] * rightGain;
  }
}

}  // namespace

// Four frames at a time, each tone value doubled for its frame's two
// samples; the compiler's own vectorisation of the plain loop splits and
// rejoins the channels instead. The frames before the first whole cache
// line are added one by one, so that no vector of the mix straddles two lines.
VORLO_SAMPLE_LOOP void addPanned(double* frames, const double* tone, size_t count, double leftGain,
                                 double rightGain) {
  constexpr uintptr_t line = 64;
  const auto misaligned = reinterpret_cast<uintptr_t>(frames) % line;
  const size_t head = misaligned % (2 * sizeof(double)) != 0
                          ? 0
                          : std::min(count, (line - misaligned) % line / (2 * sizeof(double)));
  addFrames(frames, tone, 0, head, leftGain, rightGain);
  const Doubles8 gains = {leftGain, rightGain, leftGain, rightGain, leftGain, rightGain, leftGain, rightGain};
  size_t i = head;
  for (; i + 8 <= count; i += 8) {
    Doubles8 eight, first, second;
    std::memcpy(&eight, tone + i, sizeof eight);
    std::memcpy(&first, frames + 2 * i, sizeof first);
    std::memcpy(&second, frames + 2 * i + 8, sizeof second);
    first += __builtin_shufflevector(eight, eight, 0, 0, 1, 1, 2, 2, 3, 3) * gains;
    second += __builtin_shufflevector(eight, eight, 4, 4, 5, 5, 6, 6, 7, 7) * gains;
    std::memcpy(frames + 2 * i, &first, sizeof first);
    std::memcpy(frames + 2 * i + 8, &second, sizeof second);
  }
  addFrames(frames, tone, i, count, leftGain, rightGain);
}

}  // namespace vorlo::audio::detail
