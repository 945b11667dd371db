#pragma once

#include <optional>
#include <span>
#include <vector>

#include "lib/audio/beat_grid.h"
#include "lib/audio/block_ring.h"
#include "lib/audio/range_render.h"
#include "lib/audio/track_voice.h"

namespace vorlo::audio::detail {

// A song too large for its whole mix, rendered twice by the same tasks as a
// whole mix: the first pass keeps only the peak, the second renders each
// task's stretch again, scales it by the factors that Normalize and then
// WriteWAV would have applied to the whole mix, one after the other, and
// hands it to the writer. Every sample is thus the same product of the same
// sum as in the whole mix, and the file the same bytes.
class TwoPassRender final : public SampleSource {
 public:
  TwoPassRender(const BeatGrid& grid, std::vector<TrackVoice> voices);

  // The first pass: the peak of the mix, on the render's threads.
  void findPeak();

  int64_t frames() const { return grid_.frames; }
  // The peak of the mix as it stands after the factors so far.
  double peak() const { return peak_; }
  // Multiplies the mix by `scale` (none for no change), after the factors
  // so far, as the second pass will; `peak` is the peak after it.
  void scaleBy(std::optional<double> scale, double peak);
  unsigned threads() const { return threads_; }

  size_t pieces() const override;
  size_t begin(size_t piece) const override;
  std::span<double> produce(unsigned thread, size_t piece) override;

 private:
  // Renders `task` into `thread`'s stretch, zeroed first.
  std::span<double> render(unsigned thread, const RenderTask& task);

  const BeatGrid grid_;
  const std::vector<TrackVoice> voices_;
  const RenderTasks tasks_;
  const unsigned threads_;
  std::vector<RenderScratch> scratch_;
  std::vector<std::vector<double>> stretches_;
  MixLock mixLock_;
  double peak_ = 0;
  std::vector<double> scales_;
};

}  // namespace vorlo::audio::detail
