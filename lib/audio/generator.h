#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "lib/audio/mix_buffer.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

namespace vorlo::audio {

inline constexpr int SampleRate = 44100;  // frames per second
inline constexpr int Bits = 16;           // bits per output sample
inline constexpr int Channels = 2;

namespace detail {
class TwoPassRender;
}  // namespace detail

// How a song's mix is had on its way to a file: whole in memory, or rendered
// twice, once for its peak and again piece by piece as the file is written,
// in a few megabytes. Both give the same file.
enum class MixPath {
  measured,  // whole where it fits in the memory the process may have (see mix_memory.h)
  whole,
  twoPass,
};

// A rendered song: its whole mix, or what rendering it again takes.
class RenderedSong {
 public:
  explicit RenderedSong(MixBuffer mix);
  explicit RenderedSong(std::unique_ptr<detail::TwoPassRender> render);
  RenderedSong(RenderedSong&&) noexcept;
  RenderedSong& operator=(RenderedSong&&) noexcept;
  ~RenderedSong();

  // The samples, both channels counted.
  size_t size() const;
  // The whole mix, or null where the song renders in two passes.
  MixBuffer* wholeMix() { return render_ ? nullptr : &mix_; }
  detail::TwoPassRender* twoPass() { return render_.get(); }

 private:
  MixBuffer mix_;
  std::unique_ptr<detail::TwoPassRender> render_;
};

// Where a song's 16-bit samples go in place of a WAV file: the samples the
// file holds after its header (interleaved, little-endian), in order.
class SampleSink {
 public:
  // Called once before the samples, with their count (both channels).
  virtual MaybeError start(size_t samples) = 0;
  // The next samples, in blocks of the writer's size; an error stops the
  // writing and is returned.
  virtual MaybeError take(std::span<const int16_t> samples) = 0;

 protected:
  ~SampleSink() = default;
};

// Renders songs into a stereo mix and writes mixes as WAV files.
struct Generator {
  double sampleRate = SampleRate;

  // Renders every track of `song` at once into one mix of 2 × frames
  // samples, which knows its peak. Fails before allocating anything when the
  // song has no valid rendering.
  Result<MixBuffer> Generate(schema::Song song) const;

  // Renders `song` with the same log entries and refusals as Generate, on
  // `path`: the whole mix where it is chosen (and can be had), else only its
  // peak, the rest waiting for WriteWAV.
  Result<RenderedSong> Render(schema::Song song, MixPath path = MixPath::measured) const;

  // Normalises `samples` in place (searching for the peak unless the mix
  // knows it) and writes them as a 16-bit PCM stereo WAV file at `filename`,
  // creating or truncating it. Once the file is created, the mix is
  // normalised however the writing ends.
  MaybeError WriteWAV(const std::string& filename, MixBuffer& samples) const;
  // The same for a rendered song: a song in two passes is rendered again
  // here and written as it renders, to the bytes of its whole mix.
  MaybeError WriteWAV(const std::string& filename, RenderedSong& song) const;
  // WriteWAV's normalisation and samples, sent to `sink` in place of a file
  // (which is what WriteWAV sends to its file after the header). Fails
  // before `sink` hears of it when the mix is too large for a WAV file.
  MaybeError WriteSamples(SampleSink& sink, MixBuffer& samples) const;
  MaybeError WriteSamples(SampleSink& sink, RenderedSong& song) const;
};

Generator NewGenerator();

}  // namespace vorlo::audio
