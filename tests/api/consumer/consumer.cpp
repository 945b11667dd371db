// consumer SONG.yaml OUT.wav: loads the song's text, renders it into a
// buffer of its own and writes the WAV file itself.
#include <vorlo/vorlo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vorlo_song* song = nullptr;
  if (vorlo_song_load_text(nullptr, text.data(), text.size(), argv[1], &song) != VORLO_OK) {
    // A failed load may still hand back a song, which then carries the error text, so the message
    // is printed before the song is freed.
    std::fprintf(stderr, "%s\n", song != nullptr ? vorlo_song_error(song) : "no song");
    vorlo_song_free(song);
    return 1;
  }
  uint64_t frames = 0;
  vorlo_song_frames(song, &frames);
  std::vector<int16_t> samples(frames * VORLO_CHANNELS);
  uint8_t header[VORLO_WAV_HEADER_BYTES];
  // The call takes frames by value, matching the buffer sized from it, and by pointer to store a
  // count. The && makes the header only after that, from the stored count.
  const bool rendered = vorlo_render_into(nullptr, song, samples.data(), frames, &frames) == VORLO_OK &&
                        vorlo_wav_header(frames, header) == VORLO_OK;
  // Freed ahead of the check so that both outcomes release it; the samples live in the vector.
  vorlo_song_free(song);
  if (!rendered) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
  return out.good() ? 0 : 1;
}
