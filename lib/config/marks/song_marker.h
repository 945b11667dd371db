#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/marks/song_marks.h"
#include "lib/config/reading/node_tree.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Keeps what the decoder tells of where it meets the parts of a song as
// SongMarks: where the keys the checker points at and their values are
// written, the unknown keys, and where each pattern entry is written: its
// span where the document keeps node spans, else its line. A decoding that
// keeps marks reads past the faults that stop the load.
class SongMarker {
 public:
  static constexpr bool kReadsPastStops = true;

  SongMarker(const Document& doc, SongMarks& marks) : doc_(doc), marks_(marks) {}

  // A key of the record being filled: one of its fields, `name`, about to be
  // decoded from `value` (`mark` is where the marks keep their places, if
  // they do), or one it does not have.
  void FieldKey(const schema::Song& song, std::string_view name, KeyMark SongMarks::*mark, NodeId key, NodeId value);
  void FieldKey(const schema::Track& track, std::string_view name, KeyMark TrackMarks::*mark, NodeId key,
                NodeId value);
  void UnknownKey(const schema::Song& song, std::string_view name, NodeId key);
  void UnknownKey(const schema::Track& track, std::string_view name, NodeId key);

  // A list of tracks, decoded entry by entry; `decoded` says whether it
  // replaced the song's tracks, `kept` whether an entry became a track.
  void BeginTracks();
  void BeginTrack(NodeId entry);
  void EndTrack(bool kept);
  void EndTracks(bool decoded);

  // A pattern of the track being decoded, entry by entry.
  void BeginPattern();
  void PatternEntry(NodeId entry, bool kept);

  // A value of the wrong kind for a field of type text `into`, as a shown
  // fault line reports it.
  void WrongValue(NodeId value, std::string_view into);

 private:
  // The node's span, or its line alone in a document that keeps no spans.
  TextSpan SpanOf(NodeId id) const;

  const Document& doc_;
  SongMarks& marks_;
  std::vector<TrackMarks> tracks_;  // those of the track list being decoded
  TrackMarks* track_ = nullptr;     // the marks of the track being decoded
  std::string field_;               // the key of the field being decoded
};

}  // namespace vorlo::config::detail
