#include "lib/config/marks/song_marker.h"

#include <string>
#include <utility>

#include "lib/config/scalars/resolved_scalar.h"
#include "lib/config/scalars/scalar_kind.h"

namespace vorlo::config::detail {

config::UnknownKey SongMarker::Unknown(std::string_view name, NodeId key) const {
  return {doc_.node(key).line, doc_.column(key), std::string(name)};
}

void SongMarker::FieldKey(const schema::Song&, uint32_t SongMarks::*line, NodeId key) {
  if (line != nullptr) marks_.*line = doc_.node(key).line;
}

void SongMarker::FieldKey(const schema::Track&, uint32_t TrackMarks::*line, NodeId key) {
  if (track_ != nullptr && line != nullptr) track_->*line = doc_.node(key).line;
}

void SongMarker::UnknownKey(const schema::Song&, std::string_view name, NodeId key) {
  marks_.unknownKeys.push_back(Unknown(name, key));
}

void SongMarker::UnknownKey(const schema::Track&, std::string_view name, NodeId key) {
  if (track_ != nullptr) track_->unknownKeys.push_back(Unknown(name, key));
}

void SongMarker::BeginTracks() { tracks_.clear(); }

void SongMarker::BeginTrack(NodeId entry) {
  track_ = &tracks_.emplace_back();
  track_->line = doc_.node(entry).line;
}

void SongMarker::EndTrack(bool kept) {
  track_ = nullptr;
  if (!kept) tracks_.pop_back();
}

void SongMarker::EndTracks(bool decoded) {
  if (decoded) marks_.tracks = std::move(tracks_);
  tracks_.clear();
}

void SongMarker::BeginPattern() {
  if (track_ == nullptr) return;
  track_->pattern.clear();
  track_->dropped.clear();
}

void SongMarker::PatternEntry(NodeId entry, bool kept) {
  if (track_ == nullptr) return;
  const Node& written = doc_.node(entry);
  if (kept) {
    track_->pattern.push_back(*doc_.span(entry));
    return;
  }
  const bool isAlias = written.kind == NodeKind::Alias;
  const Node& n = isAlias ? doc_.aliasTarget(written) : written;
  // An entry left out for anything but null has a fault line of its own.
  // A fault of its tag was told when the decoder met it.
  if (n.kind != NodeKind::Scalar || !ResolvesToNull(doc_, n)) {
    return;
  }
  const bool bare = !isAlias && n.style == ScalarStyle::Plain && !doc_.hasTag(n) && doc_.text(n).empty();
  track_->dropped.push_back({written.line, doc_.column(entry), bare});
}

void SongMarker::WrongValue(NodeId value, std::string_view into) {
  const Node& n = doc_.node(value);
  config::WrongValue wrong{n.line, doc_.column(value), std::string(into), std::string(FaultTag(doc_, n)), {}, {}};
  if (n.kind == NodeKind::Scalar) {
    wrong.text = doc_.text(n);
    wrong.asPlain = KindTag(ClassifyPlain(wrong.text).kind);
  }
  marks_.wrongValues.push_back(std::move(wrong));
}

}  // namespace vorlo::config::detail
