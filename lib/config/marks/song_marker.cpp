/*
 * Records where a song's parts are written as the decoder reports them. Track marks gather in
 * `tracks_` and replace the song's only when EndTracks says the list was decoded, so a rejected
 * list leaves earlier marks alone. Each BeginTrack needs its EndTrack before the next, because
 * `track_` points into that vector, which may move its elements as it grows.
 */
#include "lib/config/marks/song_marker.h"

#include <string>
#include <utility>

#include "lib/config/scalars/resolved_scalar.h"
#include "lib/config/scalars/scalar_kind.h"

namespace vorlo::config::detail {

TextSpan SongMarker::SpanOf(NodeId id) const {
  return doc_.span(id).value_or(TextSpan{doc_.node(id).line, 0, 0, 0});
}

void SongMarker::FieldKey(const schema::Song&, std::string_view name, KeyMark SongMarks::*mark, NodeId key,
                          NodeId value) {
  field_ = name;
  if (mark != nullptr) marks_.*mark = {SpanOf(key), SpanOf(value)};
}

void SongMarker::FieldKey(const schema::Track&, std::string_view name, KeyMark TrackMarks::*mark, NodeId key,
                          NodeId value) {
  field_ = name;
  if (track_ != nullptr && mark != nullptr) track_->*mark = {SpanOf(key), SpanOf(value)};
}

void SongMarker::UnknownKey(const schema::Song&, std::string_view name, NodeId key) {
  marks_.unknownKeys.push_back({SpanOf(key), std::string(name)});
}

void SongMarker::UnknownKey(const schema::Track&, std::string_view name, NodeId key) {
  if (track_ != nullptr) track_->unknownKeys.push_back({SpanOf(key), std::string(name)});
}

void SongMarker::BeginTracks() { tracks_.clear(); }

void SongMarker::BeginTrack(NodeId entry) {
  track_ = &tracks_.emplace_back();
  track_->entry = SpanOf(entry);
}

void SongMarker::EndTrack(bool kept) {
  // Cleared before pop_back, which would leave it dangling.
  track_ = nullptr;
  // The track's own keys overwrote this, and a wrong value found next belongs to the list again.
  field_ = "tracks";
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
    // The number is a node id under Spans and a line otherwise, so a reader needs `detail` to tell
    // which.
    track_->pattern.push_back(marks_.detail == MarkDetail::Spans ? entry : written.line);
    return;
  }
  const bool isAlias = written.kind == NodeKind::Alias;
  const Node& n = isAlias ? doc_.aliasTarget(written) : written;
  // An entry left out for anything but null has a fault line of its own.
  // A fault of its tag was told when the decoder met it.
  if (n.kind != NodeKind::Scalar || !ResolvesToNull(doc_, n)) {
    return;
  }
  // True when nothing at all is written for the entry, false for a spelled-out null, a tag or an
  // alias.
  const bool bare = !isAlias && n.style == ScalarStyle::Plain && !doc_.hasTag(n) && doc_.text(n).empty();
  track_->dropped.push_back({SpanOf(entry), bare});
}

void SongMarker::WrongValue(NodeId value, std::string_view into) {
  const Node& n = doc_.node(value);
  config::WrongValue wrong{SpanOf(value), std::string(into), std::string(FaultTag(doc_, n)), {}, {}, field_};
  // Lists, mappings and aliases leave both texts empty. For a scalar, `asPlain` ignores quotes and
  // tag, so a quoted "120" is classified as a bare 120 would be.
  if (n.kind == NodeKind::Scalar) {
    wrong.text = doc_.text(n);
    wrong.asPlain = KindTag(ClassifyPlain(wrong.text).kind);
  }
  marks_.wrongValues.push_back(std::move(wrong));
}

}  // namespace vorlo::config::detail
