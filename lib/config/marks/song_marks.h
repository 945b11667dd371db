#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/faults/load_fault.h"
#include "lib/config/reading/span_table.h"
#include "lib/config/reading/text_span.h"
#include "schema/song_schema.h"

namespace vorlo::config {

// Where the parts of a decoded song stand in its file, for tools that point
// at them. Lines count from 1; 0 marks a key the file leaves out, and
// column 0 a place known by its line alone. A key or entry reached through
// an alias or a merge key has the place it is written at its anchor.

// A key of a record and its value, as written; both spans empty when the
// file leaves the key out.
struct KeyMark {
  TextSpan key;
  TextSpan value;
};

// A key that is not one of its record's keys, and so is ignored.
struct UnknownKey {
  TextSpan span;
  std::string text;
};

// A null pattern entry, which decoding drops.
struct DroppedEntry {
  TextSpan span;
  bool bare;  // written as nothing at all, as a "-" alone on its line is
};

struct TrackMarks {
  TextSpan entry;  // the track's entry in the list, from where it begins
  KeyMark instrument;
  KeyMark volume;
  KeyMark pan;
  // Where each kept entry is written, beat by beat (SongMarks::EntryAt
  // tells): its line, or with MarkDetail::Spans its node, whose span the
  // song's marks keep. A song holds millions of entries, so each costs 4
  // bytes.
  std::vector<uint32_t> pattern;
  std::vector<DroppedEntry> dropped;
  std::vector<UnknownKey> unknownKeys;
};

// A value of the wrong kind for its field, which a fault line reports cut
// short: what a tool needs to say how to write it.
struct WrongValue {
  TextSpan span;
  std::string into;     // the field's type text, as the fault line ends: "int", "[]string" ...
  std::string tag;      // the kind tag the fault line shows: "!!str", "!!map" ...
  std::string text;     // a scalar's whole text; empty for a list or a mapping
  std::string asPlain;  // the kind tag of that text written without quotes or tag
  std::string field;    // the key of the field: "bpm", "pattern" ...; empty for a list's entry
};

// How much of each place marks keep: the line alone, or the whole span
// (columns and end), which costs the reader a span of every node.
enum class MarkDetail : bool { Lines, Spans };

struct SongMarks {
  MarkDetail detail = MarkDetail::Lines;
  KeyMark name;
  KeyMark bpm;
  KeyMark length;
  std::vector<UnknownKey> unknownKeys;
  std::vector<TrackMarks> tracks;  // one for each track the song keeps
  std::vector<WrongValue> wrongValues;  // in the order of their fault lines
  SpanTable nodeSpans;  // with MarkDetail::Spans: the document's, which the tracks' entries name

  // Where the entry of `beat` in `track` is written: its span, or its line
  // alone; nothing past the entries marked.
  TextSpan EntryAt(const TrackMarks& track, size_t beat) const {
    if (beat >= track.pattern.size()) return {};
    if (detail == MarkDetail::Lines) return {track.pattern[beat], 0, 0, 0};
    return nodeSpans.At(track.pattern[beat]).value_or(TextSpan{});
  }
};


// The keys of the song and of a track, in the order of their fields.
std::vector<std::string_view> SongKeys();
std::vector<std::string_view> TrackKeys();

// A load as a song checker sees it: the song with its marks, or why it failed.
struct MarkedSong {
  std::optional<schema::Song> song;  // empty when the load fails
  SongMarks marks;                   // of `song`, or of `pastFaults`
  std::optional<LoadFailure> failure;
  // After a load that fails, what decoding read past the faults: a value of
  // the wrong kind, or one a fault that stops the load is about, left out.
  // vorlo renders none of it, but its keys, instruments and notes still say
  // what the song means. Empty when the reader stopped or decoding was cut
  // short (excessive aliasing).
  std::optional<schema::Song> pastFaults;
};

}  // namespace vorlo::config
