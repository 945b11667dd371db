/*
 * Turns a song file or a text in memory into a handle, and answers questions about that handle.
 * Both loaders first fill in the name and either the text or the read error, then pass the handle
 * to Load, where Decode settles its final state. A handle without a song failed to load; one with
 * both a song and an error loaded but is refused for rendering; one with a song and no error has
 * its frame count ready. The caller owns the handle in all three cases.
 */
#include <cerrno>
#include <new>
#include <string>
#include <utility>

#include "include/vorlo/vorlo.h"
#include "lib/api/call_scope.h"
#include "lib/api/handles.h"
#include "lib/audio/generator.h"
#include "lib/audio/refusals.h"
#include "lib/audio/run_log.h"
#include "lib/audio/wav_writer.h"
#include "lib/config/load_song.h"
#include "lib/platform/file_error.h"
#include "lib/platform/fs.h"
#include "lib/platform/log.h"
#include "lib/platform/safe_file_name.h"

namespace vorlo::api {
namespace {

// Decodes the song's text as vorlo does, and finds what a render needs to
// know before it starts: the first reason it is refused, or its frames.
// Logs as vorlo's run does.
vorlo_status Decode(vorlo_song& loaded) {
  // A failed read becomes a failed result here, so unreadable and undecodable songs share one way
  // of being logged and reported.
  auto decoded = loaded.unread ? Result<schema::Song>(*loaded.unread) : config::LoadSongText(loaded.text);
  if (!decoded.ok()) {
    loaded.error = std::move(decoded.error().text);
    platform::Log(audio::kLoadFailed, *loaded.error);
    return VORLO_ERROR_LOAD;
  }
  const schema::Song& song = loaded.song.emplace(std::move(decoded.value()));
  audio::LogLoaded(song);
  loaded.fileName = platform::SafeFileName(song.Name) + ".wav";
  const double samplesPerBeat = audio::SamplesPerBeat(song.BPM, audio::SampleRate);
  // Keeps the text of the first refusal; returning false asks for no more, which would overwrite
  // it.
  audio::FindRefusals(song, samplesPerBeat, [&](const audio::Refusal& refusal) {
    loaded.error = refusal.text;
    return false;
  });
  // A refused song gets no frame count, yet its load still returns VORLO_OK. The refusal shows in
  // the error text and in vorlo_song_frames.
  if (!loaded.error) {
    loaded.frames = static_cast<uint64_t>(audio::FrameCount(song.CalculateTotalLength(), samplesPerBeat));
  }
  return VORLO_OK;
}

// Hands the handle over even when Decode reports VORLO_ERROR_LOAD, so the caller can read the
// reason and must free it. Should Decode throw, `loaded` still owns the handle and *song stays
// null.
vorlo_status Load(const vorlo_context* context, vorlo_song** song, std::unique_ptr<vorlo_song> loaded) {
  return Guarded(context, [&] {
    const vorlo_status status = Decode(*loaded);
    *song = loaded.release();
    return status;
  });
}

}  // namespace
}  // namespace vorlo::api

using vorlo::api::Guarded;

extern "C" {

vorlo_status vorlo_song_load_file(const vorlo_context* context, const char* path, vorlo_song** song) {
  if (song == nullptr) return VORLO_ERROR_ARGUMENT;
  *song = nullptr;
  if (path == nullptr) return VORLO_ERROR_ARGUMENT;
  std::unique_ptr<vorlo_song> loaded;
  const vorlo_status read = Guarded(context, [&] {
    loaded = std::make_unique<vorlo_song>();
    loaded->name = path;
    // Only a song read from a file is said to be loaded from somewhere.
    vorlo::audio::LogLoading(loaded->name);
    auto content = vorlo::platform::ReadFile(loaded->name);
    if (content.ok()) {
      loaded->text = std::move(content.value());
    } else {
      // Not returned as a failure here: the error is kept for Decode, so the caller still receives
      // a handle that explains it.
      loaded->unread = std::move(content.error());
    }
    return VORLO_OK;
  });
  if (read != VORLO_OK) return read;
  return vorlo::api::Load(context, song, std::move(loaded));
}

vorlo_status vorlo_song_load_text(const vorlo_context* context, const char* text, size_t length, const char* name,
                                  vorlo_song** song) {
  if (song == nullptr) return VORLO_ERROR_ARGUMENT;
  *song = nullptr;
  // A null text is accepted only as an empty one.
  if ((text == nullptr && length > 0) || name == nullptr) return VORLO_ERROR_ARGUMENT;
  std::unique_ptr<vorlo_song> loaded;
  const vorlo_status read = Guarded(context, [&] {
    loaded = std::make_unique<vorlo_song>();
    loaded->name = name;
    // A text is held to the limit of a song file, with the fault a file
    // past it gives.
    if (length > static_cast<size_t>(vorlo::platform::kMaxReadSize)) {
      loaded->unread = vorlo::platform::FileError("read", loaded->name, EFBIG);
    } else if (length > 0) {
      // Copies by length, so the text needs no terminator, may contain zero bytes and can be
      // released by the caller after the call.
      loaded->text.assign(text, length);
    }
    return VORLO_OK;
  });
  if (read != VORLO_OK) return read;
  return vorlo::api::Load(context, song, std::move(loaded));
}

void vorlo_song_free(vorlo_song* song) { delete song; }

// The texts returned by this and the next two functions live in the handle and are invalid once it
// is freed.
const char* vorlo_song_error(const vorlo_song* song) {
  return song != nullptr && song->error ? song->error->c_str() : nullptr;
}

const char* vorlo_song_name(const vorlo_song* song) {
  return song != nullptr && song->song ? song->song->Name.c_str() : "";
}

const char* vorlo_song_file_name(const vorlo_song* song) {
  return song != nullptr && song->song ? song->fileName.c_str() : nullptr;
}

vorlo_status vorlo_song_frames(const vorlo_song* song, uint64_t* frames) {
  if (song == nullptr || frames == nullptr) return VORLO_ERROR_ARGUMENT;
  *frames = 0;
  if (!song->song) return VORLO_ERROR_NOT_LOADED;
  if (song->error) return VORLO_ERROR_REFUSED;
  *frames = song->frames;
  // The count has already been stored, so a caller who does not want a WAV file can still use it
  // with this status.
  if (song->frames > vorlo::audio::MaxWAVSamples / vorlo::audio::Channels) return VORLO_ERROR_TOO_LARGE;
  return VORLO_OK;
}

}  // extern "C"
