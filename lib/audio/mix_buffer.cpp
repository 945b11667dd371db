#include "lib/audio/mix_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "lib/audio/helper_threads.h"
#include "lib/audio/scale.h"

namespace vorlo::audio {
namespace {

constexpr size_t hugePage = size_t{2} << 20;
// Below this a thread of its own costs more than the faults it takes over.
constexpr size_t bytesPerPageMaker = size_t{32} << 20;
// Beyond about this many threads the kernel's own locks serialise the faults.
constexpr size_t maxPageMakers = 8;

}  // namespace

MixBuffer::MixBuffer(size_t samples) : size_(samples) {
  if (samples == 0) return;
  if (samples > SIZE_MAX / sizeof(double) - 2 * hugePage) throw std::bad_alloc();
  // Map a huge page more than needed, then trim both ends to whole huge pages.
  const size_t bytes = (samples * sizeof(double) + hugePage - 1) / hugePage * hugePage;
  void* mapped = mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<char*>(mapped);
  auto* aligned = reinterpret_cast<char*>(
      (reinterpret_cast<uintptr_t>(start) + hugePage - 1) / hugePage * hugePage);
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  const size_t tail = static_cast<size_t>(start + bytes + hugePage - (aligned + bytes));
  if (tail > 0) munmap(aligned + bytes, tail);
  madvise(aligned, bytes, MADV_HUGEPAGE);  // only a hint; plain pages serve as well
  data_ = reinterpret_cast<double*>(aligned);
  mappedBytes_ = bytes;
}

MixBuffer::MixBuffer(MixBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)),
      knownPeak_(std::exchange(other.knownPeak_, 0.0)),
      scalePending_(other.scalePending_.exchange(false)),
      pendingScale_(std::exchange(other.pendingScale_, 1.0)) {}

MixBuffer& MixBuffer::operator=(MixBuffer&& other) noexcept {
  if (this != &other) {
    MixBuffer dropped(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    knownPeak_ = std::exchange(other.knownPeak_, 0.0);
    scalePending_.store(other.scalePending_.exchange(false));
    pendingScale_ = std::exchange(other.pendingScale_, 1.0);
  }
  return *this;
}

MixBuffer::~MixBuffer() {
  if (data_ != nullptr) munmap(data_, mappedBytes_);
}

void MixBuffer::ScaleLater(double scale) {
  settled();
  const std::lock_guard lock(scaling_);
  pendingScale_ = scale;
  scalePending_.store(true, std::memory_order_release);
}

std::optional<double> MixBuffer::TakePendingScale() {
  const std::lock_guard lock(scaling_);
  if (!scalePending_.load(std::memory_order_relaxed)) return std::nullopt;
  scalePending_.store(false, std::memory_order_relaxed);
  return std::exchange(pendingScale_, 1.0);
}

void MixBuffer::applyPendingScale() const {
  const std::lock_guard lock(scaling_);
  if (!scalePending_.load(std::memory_order_relaxed)) return;  // another thread was first
  ScaleInParallel({data_, size_}, pendingScale_);
  scalePending_.store(false, std::memory_order_release);
}

bool MixBuffer::MakesPagesOnRequest() const {
  // The kind of advice is checked before the length, so an empty range
  // tells whether the system knows it.
  return madvise(data_, 0, MADV_POPULATE_WRITE) == 0;
}

void MixBuffer::MakePagesOf(size_t begin, size_t end) const {
  if (begin >= end) return;
  const auto pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(data_ + begin) / pageBytes * pageBytes;
  const auto last = reinterpret_cast<uintptr_t>(data_ + end);
  // Made or not, the pages are there to be touched: a failure only leaves
  // the work to the faults that follow.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void MixBuffer::MakeAllPages(unsigned threads) {
  const size_t bytes = size_ * sizeof(double);
  const size_t pageSamples = static_cast<size_t>(sysconf(_SC_PAGESIZE)) / sizeof(double);
  const auto makers = static_cast<unsigned>(
      std::clamp<size_t>(bytes / bytesPerPageMaker, 1, std::clamp<size_t>(threads, 1, maxPageMakers)));
  ForEachShare(size_, makers, [this, pageSamples](unsigned, size_t begin, size_t end) {
    // Storing the 0 that is already there makes the page without changing it.
    // Each share stores at the page starts within it, so every page is made
    // once and no two threads store to the same place.
    for (size_t i = (begin + pageSamples - 1) / pageSamples * pageSamples; i < end; i += pageSamples) {
      data_[i] = 0;
    }
  });
}

}  // namespace vorlo::audio
