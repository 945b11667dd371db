/*
 * Turns a node tree into a Song, driven by the field tables for songs and tracks. A record looks
 * up its keys in its table, and the table's functions call back into the Decoder for scalars,
 * lists and, through the track list, further records. Type faults and keys set twice gather in
 * faults_ while decoding goes on, whereas faults that stop the load pass through stops_. A
 * MarkSink, when there is one, hears of keys, tracks and pattern entries as they are met, and
 * depends on that order.
 */
#include "lib/config/song_decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/config/alias_guard.h"
#include "lib/config/fault_list.h"
#include "lib/config/merge_keys.h"
#include "lib/config/node_tree.h"
#include "lib/config/repeated_keys.h"
#include "lib/config/resolved_scalar.h"
#include "lib/config/scalar_conversions.h"
#include "lib/config/song_fields.h"
#include "lib/config/stopping_faults.h"
#include "lib/config/type_fault.h"
#include "lib/config/yaml_reader.h"

namespace vorlo::config::detail {
namespace {

// Declared ahead so that RecordOf can name the class and the class can use RecordOf in its own
// declarations.
class Decoder;

template <typename Record, size_t N>
using RecordOf = RecordType<Decoder, Record, N>;

// Holds the state of one load: its faults, alias accounting and repeated-key check are shared by
// all nested calls, so DecodeDocument makes a new one for each document.
class Decoder {
 public:
  // `marks`, when given, is told where the parts of the song are met, and
  // decoding reads past the faults that stop the load (StoppingFaults).
  // Fault texts show the song's text as `shown` says.
  Decoder(const Document& doc, SongText shown, MarkSink* marks)
      : doc_(doc), shown_(shown), marks_(marks), stops_(marks != nullptr) {}

  // As DecodeDocument says.
  std::optional<LoadFailure> DecodeInto(schema::Song& song, bool& whole);

  // The Decode functions return whether a value was taken. The table functions ignore the result,
  // while DecodeList uses it to drop entries. Their bodies write `out` only on paths that return
  // true.
  bool DecodeText(NodeId id, std::string& out);
  bool DecodeInt(NodeId id, int64_t& out);
  bool DecodeFloat(NodeId id, double& out);
  bool DecodeBool(NodeId id, bool& out);
  bool DecodeTextList(NodeId id, std::vector<std::string>& out);
  bool DecodeTrackList(NodeId id, std::vector<schema::Track>& out);

  template <typename Record, size_t N>
  bool DecodeRecord(NodeId id, Record& out, const RecordOf<Record, N>& type);

 private:
  // A scalar field: `convert` stores a value it takes and says whether it
  // did. Null leaves the field alone; anything else not taken is a fault.
  template <typename Convert>
  bool DecodeScalarField(NodeId id, std::string_view typeText, Convert&& convert);
  template <typename Entry, typename DecodeEntry>
  bool DecodeList(NodeId id, std::vector<Entry>& out, std::string_view typeText,
                  DecodeEntry&& decodeEntry);
  // AliasGuard::Visit, stopping as stops_ does.
  template <typename Body>
  bool Visit(NodeId id, Body&& body) {
    return aliases_.Visit(id, body, [this](std::string text) { stops_.Stop(std::move(text)); });
  }
  ResolvedScalar Resolve(const Node& n) { return stops_.Resolve(doc_, n, shown_); }
  void TypeFault(NodeId id, const Node& n, std::string_view into);
  bool HasRepeatedKeys(NodeId id, const Node& mapping);

  // Applies a mapping's own keys to `out` (skipping and marking keys in
  // `seen` when it is given) and returns the value of its "<<" key, if any.
  template <typename Record, size_t N>
  std::optional<NodeId> ApplyKeys(const Node& mapping, Record& out,
                                  const RecordOf<Record, N>& type,
                                  std::unordered_set<std::string>* seen);
  template <typename Record, size_t N>
  void ApplyMapping(const Node& mapping, Record& out, const RecordOf<Record, N>& type);

  // Held by reference, so the document must outlive the decoder. It is declared before aliases_,
  // whose initializer uses it.
  const Document& doc_;
  const SongText shown_;
  FaultList faults_;
  AliasGuard aliases_{doc_};
  RepeatedKeyCheck repeatedKeys_;
  // Null when nobody wants marks, so every use tests it first.
  MarkSink* marks_ = nullptr;
  StoppingFaults stops_;
};

std::optional<LoadFailure> Decoder::DecodeInto(schema::Song& song, bool& whole) {
  // A document without a root is no failure: `song` and `whole` stay as the caller set them.
  if (!doc_.root) return std::nullopt;
  return stops_.Run(
      [&] {
        aliases_.CountStep();  // the document itself
        DecodeRecord(*doc_.root, song, kSongType<Decoder>);
      },
      faults_, whole);
}

// Asks HasRoom before adding, so that the answer is about this fault and not the next one. The
// text is passed as a callable, to be built when the list calls for it.
void Decoder::TypeFault(NodeId id, const Node& n, std::string_view into) {
  // Marks follow the fault lines shown, not those only counted.
  if (marks_ != nullptr && faults_.HasRoom()) marks_->WrongValue(id, into);
  faults_.AddMade(n.line, doc_.column(id), [&] { return TypeFaultProblem(doc_, n, into, shown_); });
}

bool Decoder::HasRepeatedKeys(NodeId id, const Node& mapping) {
  return repeatedKeys_.Found(doc_, id, mapping, aliases_.insideAlias(), faults_);
}

// Null returns false without a fault, so the field keeps what it had. A scalar that `convert`
// refuses falls through to the type fault. A mapping with repeated keys gets that fault instead of
// a type fault.
template <typename Convert>
bool Decoder::DecodeScalarField(NodeId id, std::string_view typeText, Convert&& convert) {
  return Visit(id, [&](NodeId target, const Node& n) {
    if (n.kind == NodeKind::Scalar) {
      const ResolvedScalar s = Resolve(n);
      if (s.value.kind == ScalarKind::Null) return false;
      if (convert(s)) return true;
    } else if (n.kind == NodeKind::Mapping && HasRepeatedKeys(target, n)) {
      return false;
    }
    TypeFault(target, n, typeText);
    return false;
  });
}

// Takes any scalar that is not null, with its spelling kept: a plain 0x10 in a text field gives
// "0x10", not "16".
bool Decoder::DecodeText(NodeId id, std::string& out) {
  return DecodeScalarField(id, "string", [&](const ResolvedScalar& s) {
    // Tells the alias guard the size before the text is copied, so that the guard acts ahead of
    // the copy.
    aliases_.CopyText(s.text().size());
    out.assign(s.text());
    return true;
  });
}

bool Decoder::DecodeInt(NodeId id, int64_t& out) {
  return DecodeScalarField(id, "int", [&](const ResolvedScalar& s) { return ToInt(s, out); });
}

bool Decoder::DecodeFloat(NodeId id, double& out) {
  return DecodeScalarField(id, "float64", [&](const ResolvedScalar& s) { return ToFloat(s, out); });
}

bool Decoder::DecodeBool(NodeId id, bool& out) {
  return DecodeScalarField(id, "bool", [&](const ResolvedScalar& s) { return ToBool(s, out); });
}

// BeginPattern comes before the value's kind is known, so marks of an earlier pattern are dropped
// even when this value turns out not to be a list. Every entry is reported with its result, which
// lets the sink keep its marks in step with the entries of `out`.
bool Decoder::DecodeTextList(NodeId id, std::vector<std::string>& out) {
  if (marks_ != nullptr) marks_->BeginPattern();
  return DecodeList(id, out, "[]string", [this](NodeId entry, std::string& text) {
    const bool kept = DecodeText(entry, text);
    if (marks_ != nullptr) marks_->PatternEntry(entry, kept);
    return kept;
  });
}

// The sink needs these calls in pairs: BeginTracks, then BeginTrack and EndTrack around each
// entry, then EndTracks. The keys met inside DecodeRecord belong to the track opened last, and
// passing `kept` lets the sink drop the marks of an entry that the list drops too.
bool Decoder::DecodeTrackList(NodeId id, std::vector<schema::Track>& out) {
  if (marks_ != nullptr) marks_->BeginTracks();
  const bool decoded = DecodeList(id, out, "[]schema.Track", [&](NodeId entry, schema::Track& track) {
    if (marks_ == nullptr) return DecodeRecord(entry, track, kTrackType<Decoder>);
    marks_->BeginTrack(entry);
    const bool kept = DecodeRecord(entry, track, kTrackType<Decoder>);
    marks_->EndTrack(kept);
    return kept;
  });
  if (marks_ != nullptr) marks_->EndTracks(decoded);
  return decoded;
}

template <typename Entry, typename DecodeEntry>
bool Decoder::DecodeList(NodeId id, std::vector<Entry>& out, std::string_view typeText,
                         DecodeEntry&& decodeEntry) {
  return Visit(id, [&](NodeId target, const Node& n) {
    switch (n.kind) {
      case NodeKind::Sequence: {
        // A new list; entries that fail or are null are left out.
        std::vector<Entry> list;
        // The count is an upper limit, as dropped entries leave the list shorter.
        list.reserve(n.count);
        for (NodeId entry : doc_.children(n)) {
          Entry value{};
          if (decodeEntry(entry, value)) list.push_back(std::move(value));
        }
        // `out` is replaced in one step at the end, so an exception thrown by an entry leaves the
        // former list whole.
        out = std::move(list);
        return true;
      }
      case NodeKind::Scalar:
        // Unlike a scalar field or a record, a list takes null as a value: `pattern:` with nothing
        // after it empties the list and returns true.
        if (Resolve(n).value.kind == ScalarKind::Null) {
          out.clear();
          return true;
        }
        break;
      case NodeKind::Mapping:
        if (HasRepeatedKeys(target, n)) return false;
        break;
      case NodeKind::Alias:
        break;
    }
    TypeFault(target, n, typeText);
    return false;
  });
}

// A null returns false without a fault, which is how an empty entry vanishes from the track list.
template <typename Record, size_t N>
bool Decoder::DecodeRecord(NodeId id, Record& out, const RecordOf<Record, N>& type) {
  return Visit(id, [&](NodeId target, const Node& n) {
    switch (n.kind) {
      case NodeKind::Mapping:
        if (HasRepeatedKeys(target, n)) return false;
        // The record counts as taken even if some of its fields had faults; those are in faults_
        // and the other fields keep what was read.
        ApplyMapping(n, out, type);
        return true;
      case NodeKind::Scalar:
        if (Resolve(n).value.kind == ScalarKind::Null) return false;
        break;
      default:
        break;
    }
    TypeFault(target, n, type.typeText);
    return false;
  });
}

template <typename Record, size_t N>
std::optional<NodeId> Decoder::ApplyKeys(const Node& mapping, Record& out,
                                         const RecordOf<Record, N>& type,
                                         std::unordered_set<std::string>* seen) {
  // Marks table fields already set by this one mapping; `seen` does the same for names across
  // merged mappings.
  std::array<bool, N> done{};
  std::optional<NodeId> merge;
  std::string name;
  const auto entries = doc_.children(mapping);
  // Children alternate between key and value, so entry i is a key and i + 1 its value.
  for (size_t i = 0; i + 1 < entries.size(); i += 2) {
    const Node& key = doc_.node(entries[i]);
    if (IsMergeKey(doc_, key)) {
      // Remembered and not applied here, because the holder's own keys must all be handled before
      // any merged one.
      merge = entries[i + 1];
      continue;
    }
    // A null key is skipped silently, while a key that is a list or mapping has its fault added by
    // DecodeText.
    if (!DecodeText(entries[i], name)) continue;
    // Comes before the field lookup, so an unknown key found in several merged mappings is
    // reported once.
    if (seen != nullptr && !seen->insert(name).second) continue;
    size_t field = 0;
    while (field < N && type.fields[field].key != name) ++field;
    if (field == N) {
      if (marks_ != nullptr) marks_->UnknownKey(out, name, entries[i]);
      continue;
    }
    // Reached only when `seen` is null: with a set, the second insert of the same name has already
    // skipped the key.
    if (done[field]) {
      faults_.AddMade(key.line, doc_.column(entries[i]),
                      [&] { return "field " + name + " already set in type " + std::string(type.typeText); });
      continue;
    }
    // Set before decoding, so a field whose value is null or faulty still counts as given.
    done[field] = true;
    if (marks_ != nullptr) marks_->FieldKey(out, name, entries[i]);
    type.fields[field].decode(*this, entries[i + 1], out);
  }
  return merge;
}

// Merged mappings are applied after the holder's own keys, each skipping
// the keys already taken.
template <typename Record, size_t N>
void Decoder::ApplyMapping(const Node& mapping, Record& out, const RecordOf<Record, N>& type) {
  // Passes no `seen`, so that a field given twice among the own keys is a fault and not a silent
  // skip.
  const std::optional<NodeId> merge = ApplyKeys(mapping, out, type, nullptr);
  if (!merge) return;

  // Collects the holder's own keys, whatever became of their values. With an own `volume:` left
  // null and a merged volume of 0.5, the merged value is skipped and the field stays untouched.
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < mapping.count; i += 2) {
    // Goes through Visit so that a key written as an alias is compared by the text it refers to.
    Visit(doc_.children(mapping)[i], [&](NodeId, const Node& key) {
      if (key.kind == NodeKind::Scalar) {
        ResolvedScalar s = Resolve(key);
        if (s.value.kind != ScalarKind::Null) seen.emplace(s.text());
      }
      return true;
    });
  }
  // One `seen` set serves the whole walk, so the first mapping to give a key wins: an own bpm of
  // 120 stands against a merged 90. Returning the "<<" value of a merged mapping lets the walk go
  // on to nested merges, and a mapping with repeated keys contributes nothing.
  WalkMerges(
      doc_, *merge, aliases_,
      [&](NodeId id, const Node& merged) -> std::optional<NodeId> {
        if (HasRepeatedKeys(id, merged)) return std::nullopt;
        return ApplyKeys(merged, out, type, &seen);
      },
      [&](std::string text) { stops_.Stop(std::move(text)); });
}

}  // namespace

std::optional<LoadFailure> DecodeDocument(const Document& doc, SongText shown, MarkSink* marks,
                                          schema::Song& song, bool& whole) {
  return Decoder(doc, shown, marks).DecodeInto(song, whole);
}

Result<schema::Song, LoadFailure> DecodeSong(std::string_view bytes) {
  auto doc = ReadDocument(bytes);
  if (!doc.ok()) return std::move(doc.error());
  schema::Song song;
  // Required by DecodeDocument but not read here, since a failure discards the song whether or not
  // it is whole.
  bool whole = true;
  if (auto failure = DecodeDocument(doc.value(), SongText::AsWritten, nullptr, song, whole)) {
    return std::move(*failure);
  }
  return song;
}

}  // namespace vorlo::config::detail

namespace vorlo::config {

// The keys come from the same tables that decoding uses, so the two cannot drift apart.
std::vector<std::string_view> SongKeys() { return detail::KeysOf(detail::kSongType<detail::Decoder>); }
std::vector<std::string_view> TrackKeys() { return detail::KeysOf(detail::kTrackType<detail::Decoder>); }

}  // namespace vorlo::config
