/* library_render [--stream] SONG.yaml: renders the song through libvorlo,
 * into memory or as a stream whose blocks are dropped, for timing and peak
 * memory beside vorlo's own run. Exits with 1 if the song does not render. */
#include <stdio.h>
#include <string.h>

#include <vorlo/vorlo.h>

static vorlo_status drop(void *user, const int16_t *samples, size_t frames) {
  (void)samples;
  *(uint64_t *)user += frames;
  return VORLO_OK;
}

int main(int argc, char **argv) {
  const int stream = argc == 3 && strcmp(argv[1], "--stream") == 0;
  if (argc != 2 && !stream) {
    fprintf(stderr, "usage: %s [--stream] SONG.yaml\n", argv[0]);
    return 2;
  }
  vorlo_song *song = NULL;
  vorlo_status status = vorlo_song_load_file(NULL, argv[argc - 1], &song);
  uint64_t frames = 0;
  if (status == VORLO_OK && stream) status = vorlo_render_stream(NULL, song, 0, drop, &frames);
  if (status == VORLO_OK && !stream) {
    vorlo_audio *audio = NULL;
    status = vorlo_render(NULL, song, &audio);
    frames = vorlo_audio_frames(audio);
    vorlo_audio_free(audio);
  }
  vorlo_song_free(song);
  if (status != VORLO_OK) fprintf(stderr, "%s\n", vorlo_status_text(status));
  return status == VORLO_OK && frames > 0 ? 0 : 1;
}
