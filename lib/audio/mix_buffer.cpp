/*
 * Owns the memory of a mix as an anonymous mapping aligned to 2 MiB, so that the system can back
 * it with huge pages. Moves hand the mapping over and leave an empty mix behind, so exactly one
 * object unmaps it.
 */
#include "lib/audio/mix_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>


namespace vorlo::audio {
namespace {

constexpr size_t hugePage = size_t{2} << 20;

}  // namespace

MixBuffer::MixBuffer(size_t samples) : size_(samples) {
  if (samples == 0) return;
  // Keeps the rounding up and the extra huge page below from overflowing size_t.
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
  // With one huge page needed and a mapping from 3 to 7 MiB, `aligned` is 4 MiB, and 1 MiB goes at
  // each end.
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
      knownPeak_(std::exchange(other.knownPeak_, 0.0)) {}

MixBuffer& MixBuffer::operator=(MixBuffer&& other) noexcept {
  if (this != &other) {
    // Takes over the old mapping and unmaps it at the end of this block.
    MixBuffer dropped(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    knownPeak_ = std::exchange(other.knownPeak_, 0.0);
  }
  return *this;
}

MixBuffer::~MixBuffer() {
  if (data_ != nullptr) munmap(data_, mappedBytes_);
}

bool MixBuffer::makePagesOf(size_t begin, size_t end) const {
  if (begin >= end) return true;
  const auto pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise wants a page-aligned start, so the range may begin before `begin`; populating leaves
  // existing contents alone.
  const auto first = reinterpret_cast<uintptr_t>(data_ + begin) / pageBytes * pageBytes;
  const auto last = reinterpret_cast<uintptr_t>(data_ + end);
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
}

}  // namespace vorlo::audio
