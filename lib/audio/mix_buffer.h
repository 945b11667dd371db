#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace vorlo::audio {

// An interleaved stereo mix (left, right, left, ...) of 64-bit samples, and
// their largest magnitude (NaN aside) when it is known. A new mix is all 0.
// Its memory is mapped straight from the system (in huge pages where
// offered), so making even a long mix costs no pass over it.
class MixBuffer {
 public:
  MixBuffer() = default;
  // `samples` zeros. Throws std::bad_alloc when the memory cannot be had.
  explicit MixBuffer(size_t samples);
  MixBuffer(MixBuffer&& other) noexcept;
  MixBuffer& operator=(MixBuffer&& other) noexcept;
  MixBuffer(const MixBuffer&) = delete;
  MixBuffer& operator=(const MixBuffer&) = delete;
  ~MixBuffer();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const double> samples() const { return {data_, size_}; }
  const double& operator[](size_t i) const { return data_[i]; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }

  // The samples, to be changed: the known peak is forgotten, since any of
  // them may change. Whoever knows the new peak notes it afterwards.
  std::span<double> changeSamples() {
    knownPeak_.reset();
    return {data_, size_};
  }
  std::optional<double> knownPeak() const { return knownPeak_; }
  void notePeak(double peak) { knownPeak_ = peak; }

  // Has the system supply the pages that hold samples [begin, end) now,
  // instead of one fault at a time later, and says whether it did (before
  // Linux 5.14 it cannot, and the pages are made by the faults of their
  // first touch). The samples stay as they are.
  bool makePagesOf(size_t begin, size_t end) const;

 private:
  double* data_ = nullptr;
  size_t size_ = 0;
  size_t mappedBytes_ = 0;
  std::optional<double> knownPeak_ = 0.0;
};

}  // namespace vorlo::audio
