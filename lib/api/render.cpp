/*
 * Renders a loaded song to 16-bit samples and delivers them in a buffer the library allocates, in
 * one the caller owns, in blocks through a callback, or as a WAV file. The entry points check
 * their arguments first and do the work inside Guarded. The buffer and stream calls go through
 * RenderTo, which gets a normalised mix from Rendered and pushes its samples into a sink; the WAV
 * call uses Rendered directly and lets the generator write the file. Out parameters are cleared
 * before anything can fail, so no stale handle or count survives an error.
 */
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "include/vorlo/vorlo.h"
#include "lib/api/call_scope.h"
#include "lib/api/handles.h"
#include "lib/audio/generator.h"
#include "lib/audio/run_log.h"
#include "lib/audio/wav_writer.h"
#include "lib/platform/file.h"
#include "lib/platform/fs.h"
#include "lib/platform/log.h"

namespace vorlo::api {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kDefaultBlockFrames = 4096;
constexpr mode_t kFileMode = 0666;

// Whether `song` can be handed to a render: a loaded song. One the renderer
// refuses goes on to the render, which logs why, as vorlo's run does.
vorlo_status Loaded(const vorlo_song* song) {
  if (song == nullptr) return VORLO_ERROR_ARGUMENT;
  // A handle can exist without a song in it: loading hands one out even when decoding failed, so
  // that its error can be read.
  if (!song->song) return VORLO_ERROR_NOT_LOADED;
  return VORLO_OK;
}

// The samples into one buffer of the caller's or the library's.
class BufferSink final : public audio::SampleSink {
 public:
  // Does not own the buffer and does not check its size: it must hold every sample of the song.
  // One caller allocates it from the song's frame count, the other compares the capacity with that
  // count first.
  explicit BufferSink(int16_t* samples) : samples_(samples) {}

  MaybeError start(size_t) override { return std::nullopt; }
  MaybeError take(std::span<const int16_t> samples) override {
    std::memcpy(samples_ + taken_, samples.data(), samples.size_bytes());
    // Counts samples, not frames, so the next call continues right behind this one.
    taken_ += samples.size();
    return std::nullopt;
  }

 private:
  int16_t* const samples_;
  size_t taken_ = 0;
};

// The samples, gathered into the caller's blocks and handed over as each
// fills; a block the callback refuses stops the writing.
class StreamSink final : public audio::SampleSink {
 public:
  StreamSink(size_t blockFrames, vorlo_block_fn block, void* user)
      : block_(block), user_(user), buffer_(blockFrames * audio::Channels) {}

  MaybeError start(size_t) override { return std::nullopt; }
  // Blocks and incoming spans need not line up. With a buffer of 10 samples, 6 of them filled, a
  // span of 9 first gives 4, the full block goes out, and the other 5 start the next block.
  MaybeError take(std::span<const int16_t> samples) override {
    while (!samples.empty()) {
      const size_t copied = std::min(samples.size(), buffer_.size() - filled_);
      std::copy_n(samples.begin(), copied, buffer_.begin() + static_cast<std::ptrdiff_t>(filled_));
      filled_ += copied;
      samples = samples.subspan(copied);
      // Handing over at once keeps filled_ below the buffer's size between turns, so each turn
      // copies at least one sample and the loop ends. This needs a buffer that is not empty.
      if (filled_ == buffer_.size()) {
        if (auto stop = Hand()) return stop;
      }
    }
    return std::nullopt;
  }
  // The last, shorter block.
  MaybeError finish() { return filled_ > 0 ? Hand() : std::nullopt; }
  vorlo_status status() const { return status_; }

 private:
  MaybeError Hand() {
    // The callback's own status is kept, because the Error returned below carries only a text and
    // RenderTo turns it into a general code. The count passed is in frames, not samples.
    status_ = block_(user_, buffer_.data(), filled_ / audio::Channels);
    filled_ = 0;
    if (status_ == VORLO_OK) return std::nullopt;
    return Error{"stopped by the caller"};
  }

  const vorlo_block_fn block_;
  void* const user_;
  std::vector<int16_t> buffer_;
  size_t filled_ = 0;
  vorlo_status status_ = VORLO_OK;
};

// The render of `song` on `path`, normalised as vorlo's file holds it, with
// the run's entries; none when the renderer refuses the song.
std::optional<audio::RenderedSong> Rendered(const audio::Generator& generator, const vorlo_song& song,
                                            audio::MixPath path) {
  audio::LogStarting();
  auto rendered = generator.Render(*song.song, path);
  if (!rendered.ok()) {
    platform::Log(audio::kGenerateFailed, rendered.error().text);
    return std::nullopt;
  }
  audio::LogGenerated(rendered.value().size());
  // Changes the mix in place, so whatever writes it afterwards sees the normalised samples.
  audio::Normalize(rendered.value());
  return std::move(rendered.value());
}

// Renders `song` and sends its samples to `sink`.
vorlo_status RenderTo(audio::SampleSink& sink, const vorlo_song& song, audio::MixPath path) {
  const audio::Generator generator = audio::NewGenerator();
  std::optional<audio::RenderedSong> rendered = Rendered(generator, song, path);
  // Nothing has reached the sink at this point, so a refused song leaves the caller's buffer
  // untouched and the callback uncalled.
  if (!rendered) return VORLO_ERROR_REFUSED;
  // The sink's only errors are the stream's stops; the rest is memory.
  return generator.WriteSamples(sink, *rendered) ? VORLO_ERROR_NO_MEMORY : VORLO_OK;
}

}  // namespace
}  // namespace vorlo::api

using vorlo::api::Guarded;

vorlo_audio::vorlo_audio(uint64_t frameCount) : frames(frameCount) {
  using vorlo::api::kHugePage;
  // Whole huge pages, at least one (aligned_alloc takes whole multiples of
  // the alignment); a page never touched costs no memory.
  constexpr size_t frameBytes = vorlo::audio::Channels * sizeof(int16_t);
  // Dividing instead of multiplying keeps the test itself from overflowing. It also leaves room
  // for the kHugePage - 1 added in the rounding below.
  if (frames > (SIZE_MAX - kHugePage) / frameBytes) throw std::bad_alloc();  // past a 32-bit address space
  // For example, 5,000,000 bytes of samples round up to three pages of 2,097,152, which is
  // 6,291,456 bytes. Zero frames would round to zero, and the max turns that into one page.
  const size_t bytes =
      std::max(kHugePage, (static_cast<size_t>(frames) * frameBytes + kHugePage - 1) / kHugePage * kHugePage);
  void* allocated = std::aligned_alloc(kHugePage, bytes);
  if (allocated == nullptr) throw std::bad_alloc();
  madvise(allocated, bytes, MADV_HUGEPAGE);  // only a hint; plain pages serve as well
  samples.reset(static_cast<int16_t*>(allocated));
}

// Memory from aligned_alloc has to go back through free; the default deleter's delete[] would be
// undefined behaviour.
void vorlo_audio::Free::operator()(int16_t* samples) const { std::free(samples); }

extern "C" {

vorlo_status vorlo_render(const vorlo_context* context, const vorlo_song* song, vorlo_audio** audio) {
  if (audio == nullptr) return VORLO_ERROR_ARGUMENT;
  *audio = nullptr;
  if (const vorlo_status status = vorlo::api::Loaded(song); status != VORLO_OK) return status;
  return Guarded(context, [&] {
    // Taken before the mix, and left as it comes: every sample is written.
    auto made = std::make_unique<vorlo_audio>(song->frames);
    vorlo::api::BufferSink sink(made->samples.get());
    const vorlo_status status = vorlo::api::RenderTo(sink, *song, vorlo::audio::MixPath::measured);
    // Until this release `made` owns the samples, so a failed render frees them and the caller's
    // pointer stays null. Afterwards the caller must pass the handle to vorlo_audio_free.
    if (status == VORLO_OK) *audio = made.release();
    return status;
  });
}

const int16_t* vorlo_audio_samples(const vorlo_audio* audio) {
  // The pointer belongs to the handle and dies with it.
  return audio != nullptr ? audio->samples.get() : nullptr;
}

uint64_t vorlo_audio_frames(const vorlo_audio* audio) { return audio != nullptr ? audio->frames : 0; }

uint32_t vorlo_audio_rate(const vorlo_audio* audio) { return audio != nullptr ? VORLO_SAMPLE_RATE : 0; }

// Deleting null does nothing, so a null handle is accepted.
void vorlo_audio_free(vorlo_audio* audio) { delete audio; }

// The capacity is in frames, and the needed count is stored before it is checked. A caller can
// therefore ask with no buffer and capacity 0: a song of 1,000 frames gives
// VORLO_ERROR_BUFFER_TOO_SMALL with *frames at 1,000, and a second call can bring a buffer of that
// size.
vorlo_status vorlo_render_into(const vorlo_context* context, const vorlo_song* song, int16_t* samples,
                               uint64_t capacity, uint64_t* frames) {
  if (frames == nullptr) return VORLO_ERROR_ARGUMENT;
  *frames = 0;
  if (const vorlo_status status = vorlo::api::Loaded(song); status != VORLO_OK) return status;
  *frames = song->frames;
  if (capacity < song->frames) return VORLO_ERROR_BUFFER_TOO_SMALL;
  // Comes after the capacity test so that the size query above reports the small buffer and not a
  // bad argument. A song without frames needs no buffer at all.
  if (samples == nullptr && song->frames > 0) return VORLO_ERROR_ARGUMENT;
  return Guarded(context, [&] {
    vorlo::api::BufferSink sink(samples);
    return vorlo::api::RenderTo(sink, *song, vorlo::audio::MixPath::measured);
  });
}

vorlo_status vorlo_render_stream(const vorlo_context* context, const vorlo_song* song, size_t block_frames,
                                 vorlo_block_fn block, void* user) {
  if (block == nullptr) return VORLO_ERROR_ARGUMENT;
  // The sink multiplies this count by the channels and allocates that many 16-bit values; a
  // product that wrapped round would give a buffer far smaller than the caller asked for.
  if (block_frames > SIZE_MAX / (sizeof(int16_t) * VORLO_CHANNELS)) return VORLO_ERROR_ARGUMENT;
  if (const vorlo_status status = vorlo::api::Loaded(song); status != VORLO_OK) return status;
  return Guarded(context, [&] {
    // Zero selects the default. It must not reach the sink, whose loop would never get on with an
    // empty buffer.
    vorlo::api::StreamSink sink(block_frames > 0 ? block_frames : vorlo::api::kDefaultBlockFrames, block, user);
    // Two passes whatever the song's length, so that the stream never holds
    // the whole mix.
    vorlo_status status = vorlo::api::RenderTo(sink, *song, vorlo::audio::MixPath::twoPass);
    // The remainder goes out only after a complete render; after a stop the callback is not called
    // again.
    if (status == VORLO_OK && sink.finish()) status = VORLO_ERROR_NO_MEMORY;
    // A stop by the callback reaches this point as VORLO_ERROR_NO_MEMORY, so the status kept by
    // the sink takes precedence and the caller gets back exactly what its callback returned.
    return sink.status() != VORLO_OK ? sink.status() : status;
  });
}

vorlo_status vorlo_render_wav(const vorlo_context* context, const vorlo_song* song, const char* path) {
  if (path == nullptr) return VORLO_ERROR_ARGUMENT;
  if (const vorlo_status status = vorlo::api::Loaded(song); status != VORLO_OK) return status;
  return Guarded(context, [&] {
    const auto start = std::chrono::steady_clock::now();
    const vorlo::audio::Generator generator = vorlo::audio::NewGenerator();
    std::optional<vorlo::audio::RenderedSong> rendered =
        vorlo::api::Rendered(generator, *song, vorlo::audio::MixPath::measured);
    if (!rendered) return VORLO_ERROR_REFUSED;
    vorlo::audio::LogWriting(path);
    if (auto error = generator.WriteWAV(path, *rendered)) {
      vorlo::platform::Log(vorlo::audio::kWriteFailed, error->text);
      return VORLO_ERROR_WRITE;
    }
    // The size is wanted only for the log. If it cannot be read, 0 is logged and the call still
    // succeeds, since the file has been written.
    auto written = vorlo::platform::Stat(path);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    vorlo::audio::LogSuccess(song->song->Name, elapsed.count(),
                             written.ok() ? static_cast<uint64_t>(written.value().size) : 0, path);
    return VORLO_OK;
  });
}

vorlo_status vorlo_audio_write_wav(const vorlo_context* context, const vorlo_audio* audio, const char* path) {
  if (audio == nullptr || path == nullptr) return VORLO_ERROR_ARGUMENT;
  return Guarded(context, [&] {
    // Counts samples over all channels, the unit both the header and the span below expect.
    const size_t samples = audio->frames * vorlo::audio::Channels;
    vorlo::audio::LogWriting(path);
    auto file = vorlo::platform::OutputFile::Create(path, vorlo::api::kFileMode);
    vorlo::MaybeError error;
    if (!file.ok()) {
      error = file.error();
    } else {
      // The header goes first and already states the full length, so it is never patched
      // afterwards. A failure to create the file, to write the header or to write the samples ends
      // in the same log entry and status below.
      error = file.value().WriteAll(vorlo::audio::WAVHeaderBytes(vorlo::audio::SampleRate, samples));
      if (!error) error = file.value().WriteAll(std::as_bytes(std::span(audio->samples.get(), samples)));
    }
    if (!error) return VORLO_OK;
    vorlo::platform::Log(vorlo::audio::kWriteFailed, error->text);
    return VORLO_ERROR_WRITE;
  });
}

vorlo_status vorlo_wav_header(uint64_t frames, uint8_t header[VORLO_WAV_HEADER_BYTES]) {
  if (header == nullptr) return VORLO_ERROR_ARGUMENT;
  // The limit is divided rather than the frames multiplied, so that a huge count cannot wrap round
  // and pass. The multiplication below then stays within MaxWAVSamples.
  if (frames > vorlo::audio::MaxWAVSamples / vorlo::audio::Channels) return VORLO_ERROR_TOO_LARGE;
  const auto bytes = vorlo::audio::WAVHeaderBytes(vorlo::audio::SampleRate, frames * vorlo::audio::Channels);
  std::memcpy(header, bytes.data(), bytes.size());
  return VORLO_OK;
}

}  // extern "C"
