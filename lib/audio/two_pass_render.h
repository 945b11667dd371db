#pragma once

#include <optional>
#include <span>
#include <vector>

#include "lib/audio/beat_grid.h"
#include "lib/audio/block_ring.h"
#include "lib/audio/render_plan.h"
#include "lib/audio/threads.h"
#include "lib/audio/track_voice.h"
#include "lib/platform/error.h"

namespace vorlo::audio::detail {

// A song too large for its whole mix, rendered twice by the same plan as a
// whole mix: the first pass keeps only the peak, the second renders each
// task's stretch again, scales it by the factors that Normalize and then
// WriteWAV would have applied to the whole mix, one after the other, and
// hands it to the writer. Every sample is thus the same product of the same
// sum as in the whole mix, and the file the same bytes. Each thread adds
// into a stretch of its own, so no note takes a lock. Everything both passes
// need (threads, stretches, tone buffers, the writer's ring) is had when it
// is made, before the first pass and before any file is opened.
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

  // The second pass, into `sink` as it renders (see BlockRing::write).
  MaybeError write(SampleSink& sink);

  size_t pieces() const override;
  size_t begin(size_t piece) const override;
  std::span<double> produce(unsigned thread, size_t piece) override;

 private:
  // `thread`'s stretch for `task`, all zeros.
  std::span<double> zeroedStretch(unsigned thread, const RenderTask& task);

  const BeatGrid grid_;
  const std::vector<TrackVoice> voices_;
  RenderPlan plan_;
  Workers workers_;
  std::vector<std::vector<double>> stretches_;
  BlockRing ring_;
  double peak_ = 0;
  std::vector<double> scales_;
};

}  // namespace vorlo::audio::detail
