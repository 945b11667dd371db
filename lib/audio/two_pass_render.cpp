/*
 * Renders a mix task by task into one reusable stretch per thread, so the whole mix is never held.
 * findPeak runs all tasks and keeps only the largest magnitude; produce later renders a task again
 * and applies the recorded factors. The peak must therefore be found before a factor is derived
 * from it.
 */
#include "lib/audio/two_pass_render.h"

#include <algorithm>
#include <utility>

#include "lib/audio/sample_passes.h"
#include "lib/audio/threads.h"

namespace vorlo::audio::detail {

// The thread count reads voices_, since the parameter has already been moved from.
TwoPassRender::TwoPassRender(const BeatGrid& grid, std::vector<TrackVoice> voices)
    : grid_(grid),
      voices_(std::move(voices)),
      tasks_(grid),
      threads_(static_cast<unsigned>(
          std::clamp<int64_t>(tasks_.count(), 1, renderThreads(grid, voices_.size())))) {
  // Every thread's buffers are made here, on the calling thread: running out
  // of memory then surfaces to the caller instead of inside a pool thread.
  scratch_.reserve(threads_);
  stretches_.reserve(threads_);
  for (unsigned thread = 0; thread < threads_; ++thread) {
    scratch_.emplace_back(grid_);
    stretches_.emplace_back(static_cast<size_t>(2 * tasks_.mostFrames()));
  }
}

void TwoPassRender::findPeak() {
  std::vector<double> peaks(threads_, 0.0);
  parallelFor(static_cast<size_t>(tasks_.count()), threads_, [&](unsigned thread, size_t index) {
    peaks[thread] = std::max(peaks[thread], peakMagnitude(render(thread, tasks_[static_cast<int64_t>(index)])));
  });
  peak_ = peakMagnitude(peaks);
}

void TwoPassRender::scaleBy(std::optional<double> scale, double peak) {
  // Only recorded here; produce does the multiplying.
  if (scale) scales_.push_back(*scale);
  peak_ = peak;
}

size_t TwoPassRender::pieces() const { return static_cast<size_t>(tasks_.count()); }

size_t TwoPassRender::begin(size_t piece) const {
  const auto task = static_cast<int64_t>(piece);
  // The index one past the last piece gives the end of the mix, which closes the last piece.
  return static_cast<size_t>(2 * (task < tasks_.count() ? tasks_[task].from : grid_.frames));
}

std::span<double> TwoPassRender::produce(unsigned thread, size_t piece) {
  const std::span<double> stretch = render(thread, tasks_[static_cast<int64_t>(piece)]);
  // Applied singly, because multiplying the factors together first would round differently.
  for (double factor : scales_) scale(stretch, factor);
  return stretch;
}

std::span<double> TwoPassRender::render(unsigned thread, const RenderTask& task) {
  const std::span<double> stretch =
      std::span(stretches_[thread]).first(static_cast<size_t>(2 * (task.to - task.from)));
  // The buffer still holds this thread's previous task, and renderTask adds to what it finds.
  std::fill(stretch.begin(), stretch.end(), 0.0);
  renderTask(voices_, grid_, task, stretch.data(), mixLock_, scratch_[thread]);
  return stretch;
}

}  // namespace vorlo::audio::detail
