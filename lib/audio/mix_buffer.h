#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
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

  // Multiplies every sample by `scale` when next they are read or changed,
  // so that the writer can apply a normalisation in its own pass over the
  // mix instead of in one more: each access below applies it first (once,
  // whichever thread comes first). A factor already pending is applied now.
  void ScaleLater(double scale);
  // Hands the pending factor to the caller, who applies it: the samples are
  // then accessed as they are.
  std::optional<double> TakePendingScale();

  double* data() { return forgetPeak(settled()); }
  const double* data() const { return settled(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double& operator[](size_t i) { return forgetPeak(settled())[i]; }
  const double& operator[](size_t i) const { return settled()[i]; }
  double* begin() { return forgetPeak(settled()); }
  double* end() { return forgetPeak(settled()) + size_; }
  const double* begin() const { return settled(); }
  const double* end() const { return settled() + size_; }

 private:
  double* forgetPeak(double* samples) {
    knownPeak_.reset();
    return samples;
  }
  // The samples, with any pending factor applied.
  double* settled() const {
    if (scalePending_.load(std::memory_order_acquire)) applyPendingScale();
    return data_;
  }
  void applyPendingScale() const;

  double* data_ = nullptr;
  size_t size_ = 0;
  size_t mappedBytes_ = 0;
  std::optional<double> knownPeak_ = 0.0;
  mutable std::mutex scaling_;  // held while a pending factor is applied or set
  mutable std::atomic<bool> scalePending_{false};
  double pendingScale_ = 1.0;
};

}  // namespace vorlo::audio
