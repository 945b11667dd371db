#pragma once

#include <cstddef>
#include <optional>

namespace vorlo::audio {

// An interleaved stereo mix (left, right, left, ...) of 64-bit samples,
// all 0 when made. Its memory is mapped straight from the system (in huge
// pages where offered), so making even a long mix costs no pass over it;
// the renderer then has the system supply each stretch's pages before it
// adds there, instead of one fault at a time under its lock.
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

  // Whether the system supplies pages on request (Linux 5.14 on); where it
  // does not, MakeAllPages serves instead of MakePagesOf.
  bool MakesPagesOnRequest() const;
  // Has the system supply the pages that hold samples [begin, end) now. The
  // samples stay as they are, so any thread may call this at any time.
  void MakePagesOf(size_t begin, size_t end) const;
  // Touches every page on up to `threads` threads at once.
  void MakeAllPages(unsigned threads);

  // The largest magnitude among the samples (NaN aside), when known, which
  // spares the normalisation its search: a new mix is all 0, the renderer
  // notes the peak of what it added and the normalisation keeps it up to
  // date. Every access that can change a sample forgets it.
  std::optional<double> knownPeak() const { return knownPeak_; }
  void notePeak(double peak) { knownPeak_ = peak; }

  double* data() { return forgetPeak(data_); }
  const double* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double& operator[](size_t i) { return forgetPeak(data_)[i]; }
  const double& operator[](size_t i) const { return data_[i]; }
  double* begin() { return forgetPeak(data_); }
  double* end() { return forgetPeak(data_) + size_; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }

 private:
  double* forgetPeak(double* samples) {
    knownPeak_.reset();
    return samples;
  }

  double* data_ = nullptr;
  size_t size_ = 0;
  size_t mappedBytes_ = 0;
  std::optional<double> knownPeak_ = 0.0;
};

}  // namespace vorlo::audio
