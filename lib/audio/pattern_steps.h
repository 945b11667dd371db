#pragma once

#include <algorithm>
#include <cstdint>

namespace vorlo::audio {

// How a track's pattern steps through the song's beats, for the renderer,
// the checker and the playground alike.

// The index of the pattern entry heard at `beat`, or -1 where the track
// rests: a looping pattern starts over after its last entry; one that does
// not loop, or has no entries, falls silent there.
constexpr int64_t EntryAtBeat(int64_t entries, bool loop, int64_t beat) {
  if (entries == 0 || beat < 0 || (!loop && beat >= entries)) return -1;
  return beat % entries;
}

// How many of a pattern's entries are ever heard in a song of `beats`
// beats: the first ones, looping or not, as the song ends before the rest.
constexpr int64_t SoundingEntries(int64_t entries, int64_t beats) {
  return std::clamp<int64_t>(beats, 0, entries);
}

}  // namespace vorlo::audio
