#pragma once

#include <string_view>

#include "lib/config/node_tree.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// Told by the decoder where it meets the parts of a song, for tools that
// point into the file. The decoder tells only a sink it is given, so a plain
// load keeps nothing of this.
class MarkSink {
 public:
  virtual ~MarkSink() = default;

  // A key of the record being filled: one of its fields, about to be decoded,
  // or one it does not have.
  virtual void FieldKey(const schema::Song& song, std::string_view name, NodeId key) = 0;
  virtual void FieldKey(const schema::Track& track, std::string_view name, NodeId key) = 0;
  virtual void UnknownKey(const schema::Song& song, std::string_view name, NodeId key) = 0;
  virtual void UnknownKey(const schema::Track& track, std::string_view name, NodeId key) = 0;

  // A list of tracks, decoded entry by entry; `decoded` says whether it
  // replaced the song's tracks, `kept` whether an entry became a track.
  virtual void BeginTracks() = 0;
  virtual void BeginTrack(NodeId entry) = 0;
  virtual void EndTrack(bool kept) = 0;
  virtual void EndTracks(bool decoded) = 0;

  // A pattern of the track being decoded, entry by entry.
  virtual void BeginPattern() = 0;
  virtual void PatternEntry(NodeId entry, bool kept) = 0;

  // A value of the wrong kind for a field of type text `into`, as a shown
  // fault line reports it.
  virtual void WrongValue(NodeId value, std::string_view into) = 0;
};

}  // namespace vorlo::config::detail
