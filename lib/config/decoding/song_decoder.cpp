/*
 * Reads YAML bytes into a node tree and decodes that tree into a song, either plainly or with
 * marks of where its parts stand. Decoding starts with the root as a record: ApplyKeys looks each
 * key up in the record's field table, whose entry calls back into the decoder for the value. The
 * Decode methods reach their nodes through AliasGuard::Visit, which follows aliases and counts
 * steps. Ordinary faults gather in faults_ while decoding goes on; those that stop the load go to
 * stops_, and DecodeInto makes one failure of both.
 */
#include "lib/config/decoding/song_decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/config/aliases/alias_guard.h"
#include "lib/config/aliases/merge_keys.h"
#include "lib/config/decoding/repeated_keys.h"
#include "lib/config/decoding/song_fields.h"
#include "lib/config/faults/decode_faults.h"
#include "lib/config/marks/song_marker.h"
#include "lib/config/reading/node_tree.h"
#include "lib/config/reading/yaml_reader.h"
#include "lib/config/scalars/resolved_scalar.h"

namespace vorlo::config::detail {
namespace {

// The marks of a plain load: none, and the load ends at the first fault
// that stops it.
struct NoMarks {
  static constexpr bool kReadsPastStops = false;

  // The decoder calls its marks without asking which kind it has, so each call it makes needs a
  // match here, even an empty one.
  template <typename Record, typename Mark>
  void FieldKey(const Record&, std::string_view, Mark, NodeId, NodeId) {}
  template <typename Record>
  void UnknownKey(const Record&, std::string_view, NodeId) {}
  void BeginTracks() {}
  void BeginTrack(NodeId) {}
  void EndTrack(bool) {}
  void EndTracks(bool) {}
  void BeginPattern() {}
  void PatternEntry(NodeId, bool) {}
  void WrongValue(NodeId, std::string_view) {}
};

// Decodes a document into a Song, telling `Marks` (NoMarks or SongMarker)
// where it meets the parts of the song.
template <typename Marks>
class Decoder {
 public:
  // The field tables are made for one decoder type, since their entries call its methods; the
  // Decode methods are public for that reason.
  template <typename Record, size_t N>
  using RecordOf = RecordType<Decoder, Record, N>;

  Decoder(const Document& doc, Marks& marks) : doc_(doc), marks_(marks), stops_(Marks::kReadsPastStops) {}

  // Decodes the document into `song` and gives the load's failure, if it
  // fails. After a failure `song` holds what decoding read past the faults
  // that stop the load, unless a fault ended it early (`whole` false).
  std::optional<LoadFailure> DecodeInto(schema::Song& song, bool& whole);

  // Each Decode method gives true when it stored a value in `out`. False means nothing was stored,
  // either because the value is null, which is no fault, or because a fault has already been told.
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
  ResolvedScalar Resolve(const Node& n) { return ResolveScalar(doc_, n, stops_); }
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

  const Document& doc_;
  Marks& marks_;
  FaultList faults_;
  StoppingFaults stops_;
  // Built from doc_ and stops_, so it must stay declared after both: members are initialized in
  // the order of their declaration.
  AliasGuard aliases_{doc_, stops_};
  RepeatedKeyCheck repeatedKeys_;
};

template <typename Marks>
std::optional<LoadFailure> Decoder<Marks>::DecodeInto(schema::Song& song, bool& whole) {
  // An empty document is no failure: `song` and `whole` keep what the caller gave them.
  if (!doc_.root) return std::nullopt;
  return stops_.Run(
      [&] {
        aliases_.CountStep();  // the document itself
        // The result is not needed: a null root leaves the song as it was, and a wrong one has
        // added its fault.
        DecodeRecord(*doc_.root, song, kSongType<Decoder>);
      },
      faults_, whole);
}

template <typename Marks>
void Decoder<Marks>::TypeFault(NodeId id, const Node& n, std::string_view into) {
  // Marks follow the fault lines shown, not those only counted.
  if (faults_.HasRoom()) marks_.WrongValue(id, into);
  faults_.AddMade([&] { return LoadFault::WrongType(n.line, doc_.column(id), FaultTag(doc_, n), doc_.text(n), into); });
}

template <typename Marks>
bool Decoder<Marks>::HasRepeatedKeys(NodeId id, const Node& mapping) {
  return repeatedKeys_.Found(doc_, id, mapping, aliases_.insideAlias(), faults_);
}

template <typename Marks>
template <typename Convert>
bool Decoder<Marks>::DecodeScalarField(NodeId id, std::string_view typeText, Convert&& convert) {
  return aliases_.Visit(id, [&](NodeId target, const Node& n) {
    if (n.kind == NodeKind::Scalar) {
      const ResolvedScalar s = Resolve(n);
      // Gives false without a fault, so the field keeps the value it had.
      if (s.value.kind == ScalarKind::Null) return false;
      if (convert(s)) return true;
    } else if (n.kind == NodeKind::Mapping && HasRepeatedKeys(target, n)) {
      // The repeated keys are the fault told here; a wrong type is not reported on top of them.
      return false;
    }
    TypeFault(target, n, typeText);
    return false;
  });
}

template <typename Marks>
bool Decoder<Marks>::DecodeText(NodeId id, std::string& out) {
  return DecodeScalarField(id, "string", [&](const ResolvedScalar& s) {
    // Text is taken from any scalar but null, whatever it resolves to, and its size is counted
    // before it is copied.
    aliases_.CopyText(s.text().size());
    out.assign(s.text());
    return true;
  });
}

template <typename Marks>
bool Decoder<Marks>::DecodeInt(NodeId id, int64_t& out) {
  return DecodeScalarField(id, "int", [&](const ResolvedScalar& s) { return ToInt(s, out); });
}

template <typename Marks>
bool Decoder<Marks>::DecodeFloat(NodeId id, double& out) {
  return DecodeScalarField(id, "float64", [&](const ResolvedScalar& s) { return ToFloat(s, out); });
}

template <typename Marks>
bool Decoder<Marks>::DecodeBool(NodeId id, bool& out) {
  return DecodeScalarField(id, "bool", [&](const ResolvedScalar& s) { return ToBool(s, out); });
}

template <typename Marks>
bool Decoder<Marks>::DecodeTextList(NodeId id, std::vector<std::string>& out) {
  marks_.BeginPattern();
  return DecodeList(id, out, "[]string", [this](NodeId entry, std::string& text) {
    const bool kept = DecodeText(entry, text);
    // Entries left out are told too, with `kept` false, so the marks hear of more entries than the
    // list may hold.
    marks_.PatternEntry(entry, kept);
    return kept;
  });
}

template <typename Marks>
bool Decoder<Marks>::DecodeTrackList(NodeId id, std::vector<schema::Track>& out) {
  marks_.BeginTracks();
  const bool decoded = DecodeList(id, out, "[]schema.Track", [&](NodeId entry, schema::Track& track) {
    marks_.BeginTrack(entry);
    const bool kept = DecodeRecord(entry, track, kTrackType<Decoder>);
    marks_.EndTrack(kept);
    return kept;
  });
  // Called whether or not the value was a list, so that it closes BeginTracks in both cases.
  marks_.EndTracks(decoded);
  return decoded;
}

template <typename Marks>
template <typename Entry, typename DecodeEntry>
bool Decoder<Marks>::DecodeList(NodeId id, std::vector<Entry>& out, std::string_view typeText,
                         DecodeEntry&& decodeEntry) {
  return aliases_.Visit(id, [&](NodeId target, const Node& n) {
    switch (n.kind) {
      case NodeKind::Sequence: {
        // A new list; entries that fail or are null are left out.
        std::vector<Entry> list;
        list.reserve(n.count);
        for (NodeId entry : doc_.children(n)) {
          Entry value{};
          // The list closes up over what is left out: [C4, null, E4] gives two entries, and E4 is
          // the second.
          if (decodeEntry(entry, value)) list.push_back(std::move(value));
        }
        // `out` is replaced and not added to, and only once the whole list is decoded.
        out = std::move(list);
        return true;
      }
      case NodeKind::Scalar:
        if (Resolve(n).value.kind == ScalarKind::Null) {
          // A null list empties the field and counts as decoded, unlike a null scalar or record,
          // which leaves `out` alone.
          out.clear();
          return true;
        }
        break;
      case NodeKind::Mapping:
        if (HasRepeatedKeys(target, n)) return false;
        break;
      // Visit has already followed the alias, so this case only completes the switch.
      case NodeKind::Alias:
        break;
    }
    TypeFault(target, n, typeText);
    return false;
  });
}

template <typename Marks>
template <typename Record, size_t N>
bool Decoder<Marks>::DecodeRecord(NodeId id, Record& out, const RecordOf<Record, N>& type) {
  return aliases_.Visit(id, [&](NodeId target, const Node& n) {
    switch (n.kind) {
      case NodeKind::Mapping:
        // Tested before a key is applied, so a mapping with repeated keys leaves `out` untouched.
        if (HasRepeatedKeys(target, n)) return false;
        ApplyMapping(n, out, type);
        // True even if some of its fields failed: those have told their own faults, and the record
        // is kept with the rest.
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

template <typename Marks>
template <typename Record, size_t N>
std::optional<NodeId> Decoder<Marks>::ApplyKeys(const Node& mapping, Record& out,
                                         const RecordOf<Record, N>& type,
                                         std::unordered_set<std::string>* seen) {
  // Covers this one mapping; across merged mappings it is `seen` that keeps a key from being
  // applied twice.
  std::array<bool, N> done{};
  std::optional<NodeId> merge;
  std::string name;
  const auto entries = doc_.children(mapping);
  for (size_t i = 0; i + 1 < entries.size(); i += 2) {
    const Node& key = doc_.node(entries[i]);
    if (IsMergeKey(doc_, key)) {
      // Only remembered, so the merge comes after the own keys wherever "<<" stands among them.
      merge = entries[i + 1];
      continue;
    }
    if (!DecodeText(entries[i], name)) continue;
    // The name is marked before the field is looked up, so the first merged mapping to hold a key
    // takes it, even if its value then proves null or wrong.
    if (seen != nullptr && !seen->insert(name).second) continue;
    size_t field = 0;
    while (field < N && type.fields[field].key != name) ++field;
    if (field == N) {
      // An unknown key adds no fault here; only the marks hear of it, and its value is not
      // decoded.
      marks_.UnknownKey(out, name, entries[i]);
      continue;
    }
    // Reached when two keys differ as nodes but give the same name, as `&k name: a` and `*k : b`
    // do: the first value stays and the second is a fault. With `seen` given, the second was
    // skipped above.
    if (done[field]) {
      faults_.AddMade([&] { return LoadFault::FieldAlreadySet(key.line, doc_.column(entries[i]), name, type.typeText); });
      continue;
    }
    done[field] = true;
    // Told before the value is decoded, so the marks know the field when the calls for its parts
    // arrive.
    marks_.FieldKey(out, name, type.fields[field].mark, entries[i], entries[i + 1]);
    type.fields[field].decode(*this, entries[i + 1], out);
  }
  return merge;
}

// Merged mappings are applied after the holder's own keys, each skipping
// the keys already taken.
template <typename Marks>
template <typename Record, size_t N>
void Decoder<Marks>::ApplyMapping(const Node& mapping, Record& out, const RecordOf<Record, N>& type) {
  const std::optional<NodeId> merge = ApplyKeys(mapping, out, type, nullptr);
  if (!merge) return;

  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < mapping.count; i += 2) {
    // Visited and not read directly, so a key written as an alias enters the set by the text it
    // stands for. The "<<" key enters too but blocks no nested merge, as ApplyKeys tests for merge
    // keys before it looks in `seen`.
    aliases_.Visit(doc_.children(mapping)[i], [&](NodeId, const Node& key) {
      if (key.kind == NodeKind::Scalar) {
        ResolvedScalar s = Resolve(key);
        if (s.value.kind != ScalarKind::Null) seen.emplace(s.text());
      }
      return true;
    });
  }
  // With k: 1 in the holder, k: 2 and m: 3 in the first merged mapping and m: 4 in the second, k
  // is 1 and m is 3.
  WalkMerges(doc_, *merge, aliases_, stops_, [&](NodeId id, const Node& merged) -> std::optional<NodeId> {
    // A merged mapping with repeated keys is left out whole, its own "<<" included.
    if (HasRepeatedKeys(id, merged)) return std::nullopt;
    return ApplyKeys(merged, out, type, &seen);
  });
}

}  // namespace

Result<schema::Song, LoadFailure> DecodeSong(std::string_view bytes) {
  auto doc = ReadDocument(bytes);
  if (!doc.ok()) return std::move(doc.error());
  schema::Song song;
  bool whole = true;
  NoMarks none;
  // A failure drops the song, however much of it was decoded.
  if (auto failure = Decoder<NoMarks>(doc.value(), none).DecodeInto(song, whole)) {
    return std::move(*failure);
  }
  return song;
}

MarkedSong DecodeMarkedSong(std::string_view bytes, MarkDetail detail) {
  MarkedSong result;
  // Spans are kept only when the caller asks for that detail.
  auto doc = ReadDocument(bytes, detail == MarkDetail::Spans ? NodeSpans::Keep : NodeSpans::Omit);
  if (!doc.ok()) {
    result.failure = std::move(doc.error());
    return result;
  }
  result.marks.detail = detail;
  SongMarker marker(doc.value(), result.marks);
  schema::Song song;
  bool whole = true;
  result.failure = Decoder<SongMarker>(doc.value(), marker).DecodeInto(song, whole);
  if (!result.failure) {
    result.song = std::move(song);
  } else if (whole) {
    // Decoding reached the end despite the faults, so the song is handed over apart from `song`,
    // which is set only when the load succeeds.
    result.pastFaults = std::move(song);
  } else {
    result.marks = {};  // of a song cut short
    return result;
  }
  // The entries' places stay where the reader put them, not copied.
  result.marks.nodeSpans = doc.value().TakeSpans();
  return result;
}

}  // namespace vorlo::config::detail

namespace vorlo::config {

std::vector<std::string_view> SongKeys() {
  // The table is a template over the decoder, so one has to be named; nothing is decoded here.
  return detail::KeysOf(detail::kSongType<detail::Decoder<detail::NoMarks>>);
}
std::vector<std::string_view> TrackKeys() {
  return detail::KeysOf(detail::kTrackType<detail::Decoder<detail::NoMarks>>);
}

}  // namespace vorlo::config
