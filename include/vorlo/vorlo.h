/*
 * vorlo: songs written in YAML rendered into 16-bit stereo sound, as a C
 * library. The same loader, checker and renderer as the vorlo and
 * vorlo-check programs: the same samples, WAV bytes and diagnostics.
 *
 * Every call returns a vorlo_status (VORLO_OK on success) unless it only
 * reads a handle; vorlo_status_text() names each status. Whatever the
 * library returns it frees with the function named beside it. Nothing is
 * printed, ever: the entries vorlo would log go to a context's callback.
 * Handles share no state: independent songs load and render at once on
 * several threads, and one loaded song may be rendered by several threads
 * at once. A context may be shared by threads once it is set up.
 */
#ifndef VORLO_VORLO_H
#define VORLO_VORLO_H

#include <stddef.h>
#include <stdint.h>

#if defined(VORLO_BUILDING_LIBRARY)
#define VORLO_API __attribute__((visibility("default")))
#else
#define VORLO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define VORLO_VERSION_MAJOR 0
#define VORLO_VERSION_MINOR 1
#define VORLO_VERSION_PATCH 0

/* Frames a second of every render, and the size of a WAV file's header. */
#define VORLO_SAMPLE_RATE 44100
#define VORLO_CHANNELS 2
#define VORLO_WAV_HEADER_BYTES 44

typedef enum vorlo_status {
  VORLO_OK = 0,
  VORLO_ERROR_ARGUMENT = 1,         /* a NULL pointer or a value out of range */
  VORLO_ERROR_BUFFER_TOO_SMALL = 2, /* the caller's buffer cannot hold the result */
  VORLO_ERROR_LOAD = 3,             /* the song did not load; its diagnostics say why */
  VORLO_ERROR_NOT_LOADED = 4,       /* a render of a song that did not load */
  VORLO_ERROR_REFUSED = 5,          /* the song loaded but cannot be rendered */
  VORLO_ERROR_TOO_LARGE = 6,        /* more frames than a WAV file can hold */
  VORLO_ERROR_NO_MEMORY = 7,        /* not enough memory */
  VORLO_ERROR_WRITE = 8,            /* a file could not be created or written */
  VORLO_STOPPED = 9,                /* for a stream's callback: stop the render */
  VORLO_ERROR_INTERNAL = 10         /* a fault of the library itself */
} vorlo_status;

/* The text of `status` ("not enough memory"...); never NULL. */
VORLO_API const char* vorlo_status_text(vorlo_status status);

/* The library's version, "MAJOR.MINOR.PATCH", and its parts. */
VORLO_API const char* vorlo_version(void);
VORLO_API void vorlo_version_numbers(int* major, int* minor, int* patch);

/* ---- Contexts: the log's callback and the threads of a render. -------- */

/* Receives one log entry: `length` bytes of text (not NUL-terminated),
 * without the date and time and without a final line break (an entry may
 * hold line breaks of its own), valid during the call. Called on the thread
 * of the call that logs. */
typedef void (*vorlo_log_fn)(void* user, const char* text, size_t length);

typedef struct vorlo_context vorlo_context;

/* A context with no log callback and no cap on threads. Every call that
 * takes a context also takes NULL, which means just that. */
VORLO_API vorlo_status vorlo_context_new(vorlo_context** context);
VORLO_API void vorlo_context_free(vorlo_context* context);
/* `log` (NULL: none) receives the entries of calls made with `context`. */
VORLO_API vorlo_status vorlo_context_set_log(vorlo_context* context, vorlo_log_fn log, void* user);
/* A render uses at most `threads` threads, the calling one among them
 * (1: no thread is started; 0: as many as the processors it may use). */
VORLO_API vorlo_status vorlo_context_set_threads(vorlo_context* context, unsigned threads);

/* ---- Songs. ----------------------------------------------------------- */

typedef struct vorlo_song vorlo_song;

/* Loads the song file at `path`, or `length` bytes of song text named
 * `name` (the name diagnostics show in place of a path). On VORLO_OK and
 * on VORLO_ERROR_LOAD, *song is a song to free with vorlo_song_free: one
 * that did not load still has its diagnostics and vorlo_song_error. On
 * other statuses *song is NULL. */
VORLO_API vorlo_status vorlo_song_load_file(const vorlo_context* context, const char* path, vorlo_song** song);
VORLO_API vorlo_status vorlo_song_load_text(const vorlo_context* context, const char* text, size_t length,
                                            const char* name, vorlo_song** song);
VORLO_API void vorlo_song_free(vorlo_song* song);

/* Why the song cannot be rendered, NULL when it can: for a song that did
 * not load, the text vorlo shows after "Failed to load song: "; for one
 * that loaded, the text it shows after "Failed to generate audio: ". */
VORLO_API const char* vorlo_song_error(const vorlo_song* song);
/* The song's name, "" for a song that did not load. */
VORLO_API const char* vorlo_song_name(const vorlo_song* song);
/* The name of the WAV file vorlo writes for the song ("NAME.wav", its name
 * made safe for a file system), NULL for a song that did not load. */
VORLO_API const char* vorlo_song_file_name(const vorlo_song* song);
/* The frames a render of the song gives (VORLO_ERROR_NOT_LOADED,
 * VORLO_ERROR_REFUSED or VORLO_ERROR_TOO_LARGE when there is no render). */
VORLO_API vorlo_status vorlo_song_frames(const vorlo_song* song, uint64_t* frames);

/* ---- Diagnostics: what vorlo-check says of the song. ------------------ */

typedef enum vorlo_severity {
  VORLO_SEVERITY_ERROR = 0,
  VORLO_SEVERITY_WARNING = 1,
  VORLO_SEVERITY_NOTE = 2 /* follows the diagnostic it explains */
} vorlo_severity;

/* One diagnostic; its texts live as long as the list it came from. */
typedef struct vorlo_diagnostic {
  vorlo_severity severity;
  uint32_t line;          /* from 1; 0 when there is no line to point at */
  uint32_t column;        /* from 1, in characters; 0 when not known */
  const char* text;       /* the diagnostic's own text */
  const char* suggestion; /* what the song most likely means, or NULL */
  const char* formatted;  /* as vorlo-check prints it: "FILE:LINE: error: TEXT" */
} vorlo_diagnostic;

typedef struct vorlo_diagnostics vorlo_diagnostics;

/* Asks for the checker's warnings (unknown keys and instruments, notes it
 * cannot read, silent tracks...) besides the errors and their notes. */
#define VORLO_DIAGNOSTICS_WARNINGS 1u

/* The song's diagnostics, in vorlo-check's order, with the warnings when
 * `flags` holds VORLO_DIAGNOSTICS_WARNINGS. Free with vorlo_diagnostics_free. */
VORLO_API vorlo_status vorlo_song_diagnostics(const vorlo_song* song, unsigned flags, vorlo_diagnostics** list);
VORLO_API size_t vorlo_diagnostics_count(const vorlo_diagnostics* list);
/* The diagnostic at `index` (below the count) into *diagnostic. */
VORLO_API vorlo_status vorlo_diagnostics_get(const vorlo_diagnostics* list, size_t index,
                                             vorlo_diagnostic* diagnostic);
VORLO_API void vorlo_diagnostics_free(vorlo_diagnostics* list);

/* The checker's whole report of the song as one JSON document, NUL-
 * terminated ASCII: the document vorlo-check -format=json prints for a file
 * of the song's name and text (the diagnostics with their spans, fixes and
 * notes, and for a song that loads its tracks and entries). Free *json with
 * vorlo_report_free. */
VORLO_API vorlo_status vorlo_song_report_json(const vorlo_song* song, char** json);
VORLO_API void vorlo_report_free(char* json);

/* ---- Rendering. ------------------------------------------------------- */

/* Interleaved 16-bit stereo frames (left, right, ...), exactly the samples
 * of the WAV file vorlo writes for the song. */
typedef struct vorlo_audio vorlo_audio;

/* Renders the song into memory. Free the result with vorlo_audio_free. */
VORLO_API vorlo_status vorlo_render(const vorlo_context* context, const vorlo_song* song, vorlo_audio** audio);
VORLO_API const int16_t* vorlo_audio_samples(const vorlo_audio* audio);
VORLO_API uint64_t vorlo_audio_frames(const vorlo_audio* audio);
VORLO_API uint32_t vorlo_audio_rate(const vorlo_audio* audio);
VORLO_API void vorlo_audio_free(vorlo_audio* audio);
/* Writes the audio as a WAV file at `path` (created or truncated), the
 * bytes vorlo writes for the song. */
VORLO_API vorlo_status vorlo_audio_write_wav(const vorlo_context* context, const vorlo_audio* audio, const char* path);

/* Renders the song into the caller's `samples`, room for `capacity`
 * frames; *frames is the render's frame count, also when the buffer is too
 * small (VORLO_ERROR_BUFFER_TOO_SMALL, nothing written). */
VORLO_API vorlo_status vorlo_render_into(const vorlo_context* context, const vorlo_song* song, int16_t* samples,
                                         uint64_t capacity, uint64_t* frames);

/* Receives the next `frames` frames of a stream (interleaved), valid
 * during the call, on the thread that called vorlo_render_stream.
 * VORLO_OK goes on; any other status stops the render, which returns it.
 * No callback may throw or unwind through the library. */
typedef vorlo_status (*vorlo_block_fn)(void* user, const int16_t* samples, size_t frames);

/* Renders the song as a stream: `block` receives its frames in order,
 * `block_frames` at a time (the last block may be shorter; 0: 4096). The
 * song is rendered twice, once for its peak and again block by block, so
 * the stream holds a few megabytes whatever the song's length, and gives
 * the same samples as vorlo_render. */
VORLO_API vorlo_status vorlo_render_stream(const vorlo_context* context, const vorlo_song* song,
                                           size_t block_frames, vorlo_block_fn block, void* user);

/* Renders the song into a WAV file at `path`, byte for byte vorlo's. */
VORLO_API vorlo_status vorlo_render_wav(const vorlo_context* context, const vorlo_song* song, const char* path);

/* The header of a WAV file of `frames` frames, as vorlo writes it, for a
 * caller that writes the stream's samples after it. */
VORLO_API vorlo_status vorlo_wav_header(uint64_t frames, uint8_t header[VORLO_WAV_HEADER_BYTES]);

#ifdef __cplusplus
}
#endif

#endif /* VORLO_VORLO_H */
