/* render SONG.yaml OUT.wav: loads the song, prints its diagnostics as
 * vorlo-check does, renders it into memory and writes OUT.wav.
 * render --stream SONG.yaml OUT.wav writes the same bytes from the stream:
 * the header from the song's frame count, then the blocks as they come.
 * Exits with 0 on success, 1 when the song does not load or render. */
#include <stdio.h>
#include <string.h>

#include <vorlo/vorlo.h>

static vorlo_status write_block(void *user, const int16_t *samples, size_t frames) {
  /* The samples are little-endian, as the WAV file holds them. */
  return fwrite(samples, VORLO_CHANNELS * sizeof *samples, frames, user) == frames ? VORLO_OK : VORLO_ERROR_WRITE;
}

static vorlo_status stream_to(const vorlo_song *song, const char *path) {
  uint64_t frames = 0;
  uint8_t header[VORLO_WAV_HEADER_BYTES];
  vorlo_status status = vorlo_song_frames(song, &frames);
  if (status == VORLO_OK) status = vorlo_wav_header(frames, header);
  if (status != VORLO_OK) return status;
  FILE *out = fopen(path, "wb");
  if (out == NULL) return VORLO_ERROR_WRITE;
  if (fwrite(header, 1, sizeof header, out) != sizeof header) status = VORLO_ERROR_WRITE;
  if (status == VORLO_OK) status = vorlo_render_stream(NULL, song, 0, write_block, out);
  if (fclose(out) != 0 && status == VORLO_OK) status = VORLO_ERROR_WRITE;
  return status;
}

static vorlo_status render_to(const vorlo_song *song, const char *path) {
  vorlo_audio *audio = NULL;
  vorlo_status status = vorlo_render(NULL, song, &audio);
  if (status == VORLO_OK) status = vorlo_audio_write_wav(NULL, audio, path);
  vorlo_audio_free(audio);
  return status;
}

int main(int argc, char **argv) {
  const int stream = argc == 4 && strcmp(argv[1], "--stream") == 0;
  if (argc != 3 && !stream) {
    fprintf(stderr, "usage: %s [--stream] SONG.yaml OUT.wav\n", argv[0]);
    return 2;
  }
  const char *song_path = argv[argc - 2], *wav_path = argv[argc - 1];

  vorlo_song *song = NULL;
  vorlo_status status = vorlo_song_load_file(NULL, song_path, &song);
  vorlo_diagnostics *list = NULL;
  if (song != NULL && vorlo_song_diagnostics(song, VORLO_DIAGNOSTICS_WARNINGS, &list) == VORLO_OK) {
    for (size_t i = 0; i < vorlo_diagnostics_count(list); ++i) {
      vorlo_diagnostic d;
      if (vorlo_diagnostics_get(list, i, &d) == VORLO_OK) fprintf(stderr, "%s\n", d.formatted);
    }
  }
  vorlo_diagnostics_free(list);

  if (status == VORLO_OK) status = stream ? stream_to(song, wav_path) : render_to(song, wav_path);
  if (status != VORLO_OK) {
    const char *why = song != NULL ? vorlo_song_error(song) : NULL;
    fprintf(stderr, "%s: %s\n", song_path, why != NULL ? why : vorlo_status_text(status));
  }
  vorlo_song_free(song);
  return status == VORLO_OK ? 0 : 1;
}
