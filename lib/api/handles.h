#pragma once

// What the C API's opaque handles hold.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "include/vorlo/vorlo.h"
#include "lib/check/diagnostic.h"
#include "lib/platform/error.h"
#include "schema/song_schema.h"

struct vorlo_context {
  vorlo_log_fn log = nullptr;
  void* logUser = nullptr;
  unsigned threads = 0;  // 0: no cap
};

struct vorlo_song {
  std::string name;                    // the path, or the name given with the text
  std::string text;                    // the song's text, kept for the checker
  std::optional<vorlo::Error> unread;  // why the file could not be read
  std::optional<vorlo::schema::Song> song;  // empty when the load failed
  std::optional<std::string> error;         // why it cannot be rendered
  std::string fileName;                     // of the WAV file vorlo writes, for a song that loaded
  uint64_t frames = 0;                      // of a song that renders
};

struct vorlo_diagnostics {
  std::vector<vorlo::check::Diagnostic> list;
  std::vector<std::string> formatted;  // one for each of `list`
};

struct vorlo_audio {
  struct Free {
    void operator()(int16_t* samples) const;
  };
  // In huge pages where the system offers them: a long render's result is
  // then made by a few page faults rather than one every 4 KiB.
  explicit vorlo_audio(uint64_t frames);

  std::unique_ptr<int16_t[], Free> samples;
  uint64_t frames = 0;
};
