#pragma once

#include <vector>

#include "lib/config/mark_sink.h"
#include "lib/config/marked_song.h"

namespace vorlo::config::detail {

// Keeps what the decoder tells as SongMarks: the lines of the keys the
// checker points at, the unknown keys, and where each pattern entry is
// written. The document must keep its node spans.
class SongMarker final : public MarkSink {
 public:
  SongMarker(const Document& doc, SongMarks& marks) : doc_(doc), marks_(marks) {}

  void FieldKey(const schema::Song& song, std::string_view name, NodeId key) override;
  void FieldKey(const schema::Track& track, std::string_view name, NodeId key) override;
  void UnknownKey(const schema::Song& song, std::string_view name, NodeId key) override;
  void UnknownKey(const schema::Track& track, std::string_view name, NodeId key) override;
  void BeginTracks() override;
  void BeginTrack(NodeId entry) override;
  void EndTrack(bool kept) override;
  void EndTracks(bool decoded) override;
  void BeginPattern() override;
  void PatternEntry(NodeId entry, bool kept) override;
  void WrongValue(NodeId value, std::string_view into) override;

 private:
  config::UnknownKey Unknown(std::string_view name, NodeId key) const;

  const Document& doc_;
  SongMarks& marks_;
  std::vector<TrackMarks> tracks_;  // those of the track list being decoded
  TrackMarks* track_ = nullptr;     // the marks of the track being decoded
};

}  // namespace vorlo::config::detail
