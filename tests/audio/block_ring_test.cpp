#include "lib/audio/block_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "lib/audio/pcm16.h"
#include "lib/audio/threads.h"

namespace vorlo::audio::detail {
namespace {

// Samples that tell their places apart after conversion: sample i is
// written as i % 30011 − 15005.
double sampleAt(size_t i) { return (static_cast<double>(i % 30011) - 15005.0 + 0.5) / 32767.0; }

// Pieces of sizes from one sample to the longest, many of them inside one
// block, made in any order: some producers pause before they finish.
class PatternSource final : public SampleSource {
 public:
  PatternSource(std::vector<size_t> sizes, unsigned threads) : buffers_(threads) {
    begins_.push_back(0);
    for (size_t size : sizes) begins_.push_back(begins_.back() + size);
  }

  size_t pieces() const override { return begins_.size() - 1; }
  size_t begin(size_t piece) const override { return begins_[std::min(piece, pieces())]; }
  std::span<double> produce(unsigned thread, size_t piece) override {
    std::vector<double>& buffer = buffers_[thread];
    buffer.resize(begin(piece + 1) - begin(piece));
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = sampleAt(begin(piece) + i);
    if (piece % 5 == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return buffer;
  }

 private:
  std::vector<size_t> begins_;
  std::vector<std::vector<double>> buffers_;
};

std::vector<size_t> mixedSizes() {
  const size_t cycle[] = {1, 7, 8192, 30000, 3, 65536, 100, 8191, 2, 16385};
  std::vector<size_t> sizes;
  for (int round = 0; round < 12; ++round) {
    for (size_t size : cycle) sizes.push_back(size);
  }
  return sizes;
}

// The samples as the writer hands them over, and the size of each hand-over.
struct CollectingSink final : SampleSink {
  MaybeError start(size_t) override { return std::nullopt; }
  MaybeError take(std::span<const int16_t> block) override {
    samples.insert(samples.end(), block.begin(), block.end());
    sizes.push_back(block.size());
    return std::nullopt;
  }
  std::vector<int16_t> samples;
  std::vector<size_t> sizes;
};

size_t longestOf(const std::vector<size_t>& sizes) { return *std::max_element(sizes.begin(), sizes.end()); }

// Every sample in its place, in one hand-over per block, whether producers make
// the pieces out of order or the writer makes them alone.
TEST(BlockRingTest, WritesEverySampleInOrderOnAnyNumberOfProducers) {
  const std::vector<size_t> sizes = mixedSizes();
  const PatternSource reference(sizes, 1);
  std::vector<double> samples(reference.begin(reference.pieces()));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = sampleAt(i);
  std::vector<int16_t> expected(samples.size());
  toPCM16(samples, expected.data());
  std::vector<size_t> blocks(samples.size() / blockSamples, blockSamples);
  if (samples.size() % blockSamples != 0) blocks.push_back(samples.size() % blockSamples);

  for (unsigned threads : {1u, 2u, 3u, 9u}) {
    Workers workers(threads);
    PatternSource source(sizes, workers.count());
    BlockRing ring(longestOf(sizes), workers.count() - 1);
    CollectingSink sink;
    EXPECT_FALSE(ring.write(sink, source, workers).has_value());
    EXPECT_EQ(sink.sizes, blocks) << threads << " threads";
    EXPECT_TRUE(sink.samples == expected) << threads << " threads";
  }
}

}  // namespace
}  // namespace vorlo::audio::detail
