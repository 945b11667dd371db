/*
 * Turns a song into audio: lays out its beat grid, refuses what cannot be rendered, then either
 * fills one whole mix or prepares a two-pass render that has so far only found its peak. Render
 * makes that choice, and Generate is Render held to the whole path. Both routes move the tracks
 * out of the song into voices, so whatever reads the tracks, such as the refusal search and the
 * silence test, has to come first.
 */
#include "lib/audio/generator.h"

#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/audio/mix_memory.h"
#include "lib/audio/render_plan.h"
#include "lib/audio/refusals.h"
#include "lib/audio/track_voice.h"
#include "lib/audio/two_pass_render.h"
#include "lib/platform/format.h"
#include "lib/platform/log.h"

namespace vorlo::audio {
namespace {

using platform::FormatFixed;

// The grid of `song`, after the entries that describe it, or the first
// reason it cannot be rendered.
Result<detail::BeatGrid> gridOf(const schema::Song& song, double sampleRate) {
  detail::BeatGrid grid;
  grid.sampleRate = sampleRate;
  grid.samplesPerBeat = SamplesPerBeat(song.BPM, sampleRate);
  platform::Log("Generating song at " + FormatFixed(static_cast<double>(song.BPM), 1) +
                " BPM, sample rate: " + FormatFixed(sampleRate, 0) +
                ", samples per beat: " + FormatFixed(grid.samplesPerBeat, 1) + "\n");
  grid.beats = song.CalculateTotalLength();
  platform::Log("Total song length: " + FormatFixed(static_cast<double>(grid.beats), 1) + " beats");

  MaybeError refused;
  FindRefusals(song, grid.samplesPerBeat, [&](const Refusal& refusal) {
    refused = Error{refusal.text};
    return false;
  });
  // Frames are counted only for a song without refusals, so a caller never sees a grid whose count
  // was left unset.
  if (refused) return *refused;
  grid.frames = FrameCount(grid.beats, grid.samplesPerBeat);
  return grid;
}

void warnOfZeroFrames(const detail::BeatGrid& grid) {
  if (grid.frames == 0) platform::Log("Warning: Zero samples calculated for song");
}

// With beats (so a tempo of at least 1) but a slot shorter than one frame,
// every note's tone is empty: however many beats, the song is silence.
bool isSilence(const detail::BeatGrid& grid, const schema::Song& song) {
  // Written as a negated comparison so that a NaN slot length counts as silence too.
  return grid.beats == 0 || !(grid.samplesPerBeat >= 1) || song.Tracks.empty();
}

// Leaves `song` with as many tracks as before, but each of them moved from; their contents must
// not be read afterwards.
std::vector<detail::TrackVoice> voicesOf(const detail::BeatGrid& grid, schema::Song& song) {
  std::vector<detail::TrackVoice> voices;
  voices.reserve(song.Tracks.size());
  for (schema::Track& track : song.Tracks) voices.emplace_back(grid, std::move(track));
  return voices;
}

void renderInto(MixBuffer& buffer, const detail::BeatGrid& grid, schema::Song& song) {
  // A new buffer is already all zeros with a known peak of 0, so silence needs neither samples nor
  // a noted peak.
  if (isSilence(grid, song)) return;
  const std::vector<detail::TrackVoice> voices = voicesOf(grid, song);
  buffer.notePeak(detail::renderWholeMix(voices, grid, buffer, detail::wholeMixThreads(grid, voices.size())));
}

}  // namespace

Generator NewGenerator() { return Generator{static_cast<double>(SampleRate)}; }

RenderedSong::RenderedSong(MixBuffer mix) : mix_(std::move(mix)) {}
RenderedSong::RenderedSong(std::unique_ptr<detail::TwoPassRender> render) : render_(std::move(render)) {}
// The moves and the destructor are defined here because the header only declares TwoPassRender,
// and deleting one through its unique_ptr needs the complete type.
RenderedSong::RenderedSong(RenderedSong&&) noexcept = default;
RenderedSong& RenderedSong::operator=(RenderedSong&&) noexcept = default;
RenderedSong::~RenderedSong() = default;

size_t RenderedSong::size() const {
  // Two samples per frame: 44100 frames give 88200. A song in two passes has an empty `mix_`, so
  // its size comes from the render.
  return render_ ? static_cast<size_t>(2 * render_->frames()) : mix_.size();
}

Result<MixBuffer> Generator::Generate(schema::Song song) const {
  auto rendered = Render(std::move(song), MixPath::whole);
  if (!rendered.ok()) return rendered.error();
  // The whole path yields either an error or a mix, so wholeMix() is not null here.
  return std::move(*rendered.value().wholeMix());
}

Result<RenderedSong> Generator::Render(schema::Song song, MixPath path) const {
  auto grid = gridOf(song, sampleRate);
  if (!grid.ok()) return grid.error();
  const int64_t frames = grid.value().frames;
  std::optional<MixBuffer> buffer;
  if (path == MixPath::whole) {
    try {
      // On this path a failed allocation becomes an error, while the measured path below falls
      // back to two passes.
      buffer.emplace(static_cast<size_t>(2 * frames));
    } catch (const std::bad_alloc&) {
      return Error{"not enough memory for " + std::to_string(frames) + " frames"};
    }
  } else if (ChosenMixPath(path, frames) == MixPath::whole) {
    // Where the whole mix cannot be had safely after all, two passes.
    buffer = TakeMeasuredWholeMix(static_cast<size_t>(2 * frames));
  }
  warnOfZeroFrames(grid.value());
  // Empty when two passes were asked for or measured, or when the measured mix could not be had.
  if (buffer) {
    renderInto(*buffer, grid.value(), song);
    return RenderedSong(std::move(*buffer));
  }
  std::vector<detail::TrackVoice> voices;
  if (!isSilence(grid.value(), song)) voices = voicesOf(grid.value(), song);
  // Silence is rendered all the same: its pieces are the zeros the file holds.
  auto render = std::make_unique<detail::TwoPassRender>(grid.value(), std::move(voices));
  // Only the peak is kept from this pass; the samples are rendered again when the song is written.
  render->findPeak();
  return RenderedSong(std::move(render));
}

}  // namespace vorlo::audio
