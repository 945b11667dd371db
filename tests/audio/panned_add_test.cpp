#include "lib/audio/panned_add.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vorlo::audio::detail {
namespace {

// The vector forms handle a head before the first whole cache line, a body
// of whole vectors and a tail; every start and length below lands a
// different part of a note on each. Each product and sum is rounded on its
// own, so the result must equal the plain loop bit for bit.
TEST(PannedAddTest, MatchesThePlainLoopAtEveryAlignmentAndLength) {
  constexpr double leftGain = 0.8090169943749475;
  constexpr double rightGain = 0.5877852522924731;
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 1000, 1003}) {
      std::vector<double> tone(count);
      for (size_t i = 0; i < count; ++i) tone[i] = 0.37 * static_cast<double>(i % 11) - 1.7 / (1.0 + i);
      std::vector<double> mix(2 * count + 16);
      for (size_t i = 0; i < mix.size(); ++i) mix[i] = 0.01 * static_cast<double>(i % 13) - 0.05;
      std::vector<double> expected = mix;
      for (size_t i = 0; i < count; ++i) {
        expected[offset + 2 * i] += tone[i] * leftGain;
        expected[offset + 2 * i + 1] += tone[i] * rightGain;
      }
      addPanned(mix.data() + offset, tone.data(), count, leftGain, rightGain);
      ASSERT_EQ(std::memcmp(mix.data(), expected.data(), mix.size() * sizeof(double)), 0)
          << "offset " << offset << ", " << count << " frames";
    }
  }
}

}  // namespace
}  // namespace vorlo::audio::detail
