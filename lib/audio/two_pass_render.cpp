/*
 * Renders a song piece by piece, once for its peak and once for output, without holding the whole
 * mix. Factors set between the passes are only noted, and take effect as the second pass produces
 * each piece. A produced piece lies in its thread's own buffer, which that thread's next piece
 * overwrites.
 */
#include "lib/audio/two_pass_render.h"

#include <algorithm>
#include <utility>

#include "lib/audio/sample_passes.h"

namespace vorlo::audio::detail {

// The members build on one another in declaration order; the buffers follow the threads really
// started, which may be fewer than planned.
TwoPassRender::TwoPassRender(const BeatGrid& grid, std::vector<TrackVoice> voices)
    : grid_(grid),
      voices_(std::move(voices)),
      plan_(grid_, voices_, twoPassThreads(grid_, voices_.size())),
      workers_(plan_.threads()),
      stretches_(workers_.count(), std::vector<double>(static_cast<size_t>(2 * plan_.tasks().mostFrames()))),
      ring_(static_cast<size_t>(2 * plan_.tasks().mostFrames()), workers_.count() - 1) {
  // Room for the factors of Normalize and WriteWAV, the second noted after
  // the file is opened.
  scales_.reserve(2);
}

void TwoPassRender::findPeak() {
  peak_ = plan_.renderAll(workers_, nullptr, [&](unsigned thread, const RenderTask& task) {
    return zeroedStretch(thread, task).data();
  });
}

void TwoPassRender::scaleBy(std::optional<double> scale, double peak) {
  if (scale) scales_.push_back(*scale);
  peak_ = peak;
}

MaybeError TwoPassRender::write(SampleSink& sink) { return ring_.write(sink, *this, workers_); }

size_t TwoPassRender::pieces() const { return static_cast<size_t>(plan_.tasks().count()); }

size_t TwoPassRender::begin(size_t piece) const {
  const auto task = static_cast<int64_t>(piece);
  // One past the last piece gives the end of the mix, in samples, two per frame.
  return static_cast<size_t>(2 * (task < plan_.tasks().count() ? plan_.tasks()[task].from : grid_.frames));
}

std::span<double> TwoPassRender::produce(unsigned thread, size_t piece) {
  const RenderTask task = plan_.tasks()[static_cast<int64_t>(piece)];
  const std::span<double> stretch = zeroedStretch(thread, task);
  plan_.render(thread, task, stretch.data(), nullptr);
  // Applied one by one, since multiplying by the product of the factors could round differently.
  for (double factor : scales_) scale(stretch, factor);
  return stretch;
}

std::span<double> TwoPassRender::zeroedStretch(unsigned thread, const RenderTask& task) {
  const std::span<double> stretch =
      std::span(stretches_[thread]).first(static_cast<size_t>(2 * (task.to - task.from)));
  // Notes are added to what the buffer holds, so the last piece's samples must go first.
  std::fill(stretch.begin(), stretch.end(), 0.0);
  return stretch;
}

}  // namespace vorlo::audio::detail
