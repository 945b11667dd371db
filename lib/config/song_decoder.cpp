#include "lib/config/song_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/config/fault_list.h"
#include "lib/config/load_stop.h"
#include "lib/config/node_tree.h"
#include "lib/config/repeated_keys.h"
#include "lib/config/scalar_kind.h"
#include "lib/config/scalar_value.h"
#include "lib/config/song_marker.h"
#include "lib/config/yaml_reader.h"

namespace vorlo::config::detail {
namespace {

constexpr std::string_view kMergeFault = "map merge requires map or sequence of maps as the value";
constexpr std::string_view kExcessiveAliasing = "document contains excessive aliasing";

// Alias expansion may drive most of the decoding of a small document but
// only a tenth of a very large one.
constexpr uint64_t kAliasRatioLow = 400000;
constexpr uint64_t kAliasRatioHigh = 4000000;

double AllowedAliasRatio(uint64_t steps) {
  if (steps <= kAliasRatioLow) return 0.99;
  if (steps >= kAliasRatioHigh) return 0.10;
  return 0.99 - 0.89 * (static_cast<double>(steps - kAliasRatioLow) /
                        static_cast<double>(kAliasRatioHigh - kAliasRatioLow));
}

// A step can copy a long text, so the text that aliases copy into the song is
// limited as well.
constexpr uint64_t kMaxAliasedTextBytes = uint64_t{64} << 20;

class Decoder;

template <typename Record>
struct Field {
  std::string_view key;
  void (*decode)(Decoder&, NodeId, Record&);
};

template <typename Record, size_t N>
struct RecordType {
  std::string_view typeText;
  std::array<Field<Record>, N> fields;
};

class Decoder {
 public:
  // `marks`, when given, is told where the parts of the song are met, and
  // decoding reads past a fault that stops the load: the fault is kept (the
  // first one is the load's error) and what it is about left out, so that a
  // tool can still tell of the rest of the document. Fault texts show the
  // song's text as `shown` says.
  Decoder(const Document& doc, SongText shown, MarkSink* marks = nullptr)
      : doc_(doc), shown_(shown), marks_(marks) {}

  Result<schema::Song, LoadFailure> Run();
  // Decodes into `song` and gives the load's failure, if it fails. After a
  // failure `song` holds what decoding read past the faults, unless excessive
  // aliasing cut it short (`whole` false).
  std::optional<LoadFailure> DecodeInto(schema::Song& song, bool& whole);

  bool DecodeText(NodeId id, std::string& out);
  bool DecodeInt(NodeId id, int64_t& out);
  bool DecodeFloat(NodeId id, double& out);
  bool DecodeBool(NodeId id, bool& out);
  bool DecodeTextList(NodeId id, std::vector<std::string>& out);
  bool DecodeTrackList(NodeId id, std::vector<schema::Track>& out);

  template <typename Record, size_t N>
  bool DecodeRecord(NodeId id, Record& out, const RecordType<Record, N>& type);

 private:
  // A scalar field: `convert` stores a value it takes and says whether it
  // did. Null leaves the field alone; anything else not taken is a fault.
  template <typename Convert>
  bool DecodeScalarField(NodeId id, std::string_view typeText, Convert&& convert);
  template <typename Entry, typename DecodeEntry>
  bool DecodeList(NodeId id, std::vector<Entry>& out, std::string_view typeText,
                  DecodeEntry&& decodeEntry);
  void CountStep();
  // Counts the step for `id` and hands the node (an alias's anchored node,
  // counted as one more step) to `body`.
  template <typename Body>
  bool Visit(NodeId id, Body&& body);
  // Runs `body` on a node that is not an alias, keeping an anchored
  // collection marked as being decoded meanwhile.
  template <typename Body>
  bool DecodeNode(NodeId id, const Node& n, Body&& body);
  // Whether `alias` lies inside its own anchored value, which would then hold
  // itself without end; a fault that stops the load if so.
  bool InsideItsValue(const Node& alias);
  void EnterAlias() { ++aliasDepth_; }
  void LeaveAlias() { --aliasDepth_; }
  // A fault that stops the load: thrown, or with marks kept to read past it.
  void Stop(std::string text);

  ResolvedScalar Resolve(const Node& n);
  void TypeFault(NodeId id, const Node& n, std::string_view into);
  bool HasRepeatedKeys(NodeId id, const Node& mapping);
  bool IsMergeKey(const Node& key) const;

  // Applies a mapping's own keys to `out` (skipping and marking keys in
  // `seen` when it is given) and returns the value of its "<<" key, if any.
  template <typename Record, size_t N>
  std::optional<NodeId> ApplyKeys(const Node& mapping, Record& out,
                                  const RecordType<Record, N>& type,
                                  std::unordered_set<std::string>* seen);
  template <typename Record, size_t N>
  void ApplyMapping(const Node& mapping, Record& out, const RecordType<Record, N>& type);

  const Document& doc_;
  const SongText shown_;
  FaultList faults_;
  uint64_t steps_ = 0;
  uint64_t aliasSteps_ = 0;
  uint64_t aliasedTextBytes_ = 0;
  int aliasDepth_ = 0;
  std::unordered_set<NodeId> decoding_;  // anchored collections being decoded
  std::unordered_map<NodeId, RepeatedKeys> repeatedKeys_;
  MarkSink* marks_ = nullptr;
  std::optional<std::string> stop_;  // the first fault read past
};

const RecordType<schema::Track, 6> kTrackType{
    "schema.Track",
    {{
        {"name", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeText(v, t.Name); }},
        {"instrument", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeText(v, t.Instrument); }},
        {"volume", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeFloat(v, t.Volume); }},
        {"pan", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeFloat(v, t.Pan); }},
        {"pattern", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeTextList(v, t.Pattern); }},
        {"loop", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeBool(v, t.Loop); }},
    }}};

const RecordType<schema::Song, 5> kSongType{
    "schema.Song",
    {{
        {"name", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeText(v, s.Name); }},
        {"bpm", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeInt(v, s.BPM); }},
        {"length", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeInt(v, s.Length); }},
        {"volume", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeFloat(v, s.Volume); }},
        {"tracks", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeTrackList(v, s.Tracks); }},
    }}};

Result<schema::Song, LoadFailure> Decoder::Run() {
  schema::Song song;
  bool whole = true;
  if (auto failure = DecodeInto(song, whole)) return std::move(*failure);
  return song;
}

std::optional<LoadFailure> Decoder::DecodeInto(schema::Song& song, bool& whole) {
  if (!doc_.root) return std::nullopt;
  try {
    CountStep();  // the document itself
    DecodeRecord(*doc_.root, song, kSongType);
  } catch (LoadStop& stop) {
    whole = false;
    return LoadFailure::Single({0, 0, stop_ ? std::move(*stop_) : std::move(stop.text)});
  }
  if (stop_) return LoadFailure::Single({0, 0, std::move(*stop_)});
  if (!faults_.empty()) return faults_.Failure();
  return std::nullopt;
}

void Decoder::Stop(std::string text) {
  if (marks_ == nullptr) throw LoadStop{std::move(text)};
  if (!stop_) stop_ = std::move(text);
}

ResolvedScalar Decoder::Resolve(const Node& n) {
  if (marks_ == nullptr) return ResolveScalar(doc_, n, shown_);
  std::string stop;
  ResolvedScalar s = ResolveScalar(doc_, n, shown_, &stop);
  if (!stop.empty()) Stop(std::move(stop));
  return s;
}

void Decoder::CountStep() {
  ++steps_;
  if (aliasDepth_ > 0) ++aliasSteps_;
  if (aliasSteps_ > 100 && steps_ > 1000 &&
      static_cast<double>(aliasSteps_) / static_cast<double>(steps_) > AllowedAliasRatio(steps_)) {
    throw LoadStop{std::string(kExcessiveAliasing)};
  }
}

// An alias met while its anchored value is still being decoded lies inside
// that value.
bool Decoder::InsideItsValue(const Node& alias) {
  if (!decoding_.contains(doc_.aliasTargetId(alias))) return false;
  Stop("anchor '" + std::string(doc_.text(alias)) + "' value contains itself");
  return true;
}

template <typename Body>
bool Decoder::DecodeNode(NodeId id, const Node& n, Body&& body) {
  if (!n.anchored || n.kind == NodeKind::Scalar) return body(id, n);
  decoding_.insert(id);
  const bool ok = body(id, n);
  decoding_.erase(id);
  return ok;
}

template <typename Body>
bool Decoder::Visit(NodeId id, Body&& body) {
  CountStep();
  const Node& n = doc_.node(id);
  if (n.kind != NodeKind::Alias) return DecodeNode(id, n, body);
  if (InsideItsValue(n)) return false;
  EnterAlias();
  CountStep();
  const NodeId target = doc_.aliasTargetId(n);
  const bool ok = DecodeNode(target, doc_.node(target), body);
  LeaveAlias();
  return ok;
}

void Decoder::TypeFault(NodeId id, const Node& n, std::string_view into) {
  if (!faults_.HasRoom()) {
    faults_.CountHidden(1);
    return;
  }
  const std::string_view tag = FaultTag(doc_, n);
  std::string line = "cannot unmarshal ";
  line += Shown(tag, shown_);
  if (tag != "!!seq" && tag != "!!map") {
    const std::string_view text = doc_.text(n);
    line += " `";
    if (text.size() > 10) {
      line += Shown(text.substr(0, 7), shown_);
      line += "...";
    } else {
      line += Shown(text, shown_);
    }
    line += '`';
  }
  line += " into ";
  line += into;
  faults_.Add({n.line, doc_.column(id), std::move(line)});
  if (marks_ != nullptr) marks_->WrongValue(id, into);
}

bool Decoder::HasRepeatedKeys(NodeId id, const Node& mapping) {
  // Only a mapping reached through an alias can be decoded more than once, so
  // only those keep what was found.
  const RepeatedKeys* repeated = nullptr;
  std::optional<RepeatedKeys> once;
  if (aliasDepth_ > 0) {
    auto cached = repeatedKeys_.find(id);
    if (cached == repeatedKeys_.end()) {
      cached = repeatedKeys_.emplace(id, RepeatedKeys::Find(doc_, mapping)).first;
    }
    repeated = &cached->second;
  } else {
    once = RepeatedKeys::Find(doc_, mapping);
    repeated = &*once;
  }
  if (!repeated->any()) return false;
  repeated->Report(doc_, mapping, faults_);
  return true;
}

bool Decoder::IsMergeKey(const Node& key) const {
  if (key.kind != NodeKind::Scalar || doc_.text(key) != "<<") return false;
  return doc_.hasTag(key) ? doc_.tag(key) == "!!merge" : key.style == ScalarStyle::Plain;
}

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

bool Decoder::DecodeText(NodeId id, std::string& out) {
  return DecodeScalarField(id, "string", [&](const ResolvedScalar& s) {
    if (aliasDepth_ > 0) {
      aliasedTextBytes_ += s.text().size();
      if (aliasedTextBytes_ > kMaxAliasedTextBytes) throw LoadStop{std::string(kExcessiveAliasing)};
    }
    out.assign(s.text());
    return true;
  });
}

bool Decoder::DecodeInt(NodeId id, int64_t& out) {
  return DecodeScalarField(id, "int", [&](const ResolvedScalar& s) {
    if (s.value.kind == ScalarKind::Int) {
      out = s.value.integer;
      return true;
    }
    // Truncated toward zero; values beyond the range saturate. 2^63 is the
    // largest double accepted, and NaN none.
    constexpr double limit = 9223372036854775808.0;
    const double f = s.value.real;
    if (s.value.kind != ScalarKind::Float || !(f <= limit)) return false;
    if (f >= limit) {
      out = std::numeric_limits<int64_t>::max();
    } else if (f < -limit) {
      out = std::numeric_limits<int64_t>::min();
    } else {
      out = static_cast<int64_t>(f);
    }
    return true;
  });
}

bool Decoder::DecodeFloat(NodeId id, double& out) {
  return DecodeScalarField(id, "float64", [&](const ResolvedScalar& s) {
    switch (s.value.kind) {
      case ScalarKind::Int: out = static_cast<double>(s.value.integer); return true;
      case ScalarKind::LargeInt: out = static_cast<double>(s.value.largeInteger); return true;
      case ScalarKind::Float: out = s.value.real; return true;
      default: return false;
    }
  });
}

bool Decoder::DecodeBool(NodeId id, bool& out) {
  static const std::array<std::string_view, 8> yes = {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON"};
  static const std::array<std::string_view, 8> no = {"n", "N", "no", "No", "NO", "off", "Off", "OFF"};
  return DecodeScalarField(id, "bool", [&](const ResolvedScalar& s) {
    if (s.value.kind == ScalarKind::Bool) {
      out = s.value.boolean;
      return true;
    }
    if (s.value.kind != ScalarKind::Text) return false;
    const bool isYes = std::find(yes.begin(), yes.end(), s.text()) != yes.end();
    if (!isYes && std::find(no.begin(), no.end(), s.text()) == no.end()) return false;
    out = isYes;
    return true;
  });
}

bool Decoder::DecodeTextList(NodeId id, std::vector<std::string>& out) {
  if (marks_ != nullptr) marks_->BeginPattern();
  return DecodeList(id, out, "[]string", [this](NodeId entry, std::string& text) {
    const bool kept = DecodeText(entry, text);
    if (marks_ != nullptr) marks_->PatternEntry(entry, kept);
    return kept;
  });
}

bool Decoder::DecodeTrackList(NodeId id, std::vector<schema::Track>& out) {
  if (marks_ != nullptr) marks_->BeginTracks();
  const bool decoded = DecodeList(id, out, "[]schema.Track", [&](NodeId entry, schema::Track& track) {
    if (marks_ == nullptr) return DecodeRecord(entry, track, kTrackType);
    marks_->BeginTrack(entry);
    const bool kept = DecodeRecord(entry, track, kTrackType);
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
        list.reserve(n.count);
        for (NodeId entry : doc_.children(n)) {
          Entry value{};
          if (decodeEntry(entry, value)) list.push_back(std::move(value));
        }
        out = std::move(list);
        return true;
      }
      case NodeKind::Scalar:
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

template <typename Record, size_t N>
bool Decoder::DecodeRecord(NodeId id, Record& out, const RecordType<Record, N>& type) {
  return Visit(id, [&](NodeId target, const Node& n) {
    switch (n.kind) {
      case NodeKind::Mapping:
        if (HasRepeatedKeys(target, n)) return false;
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
                                         const RecordType<Record, N>& type,
                                         std::unordered_set<std::string>* seen) {
  std::array<bool, N> done{};
  std::optional<NodeId> merge;
  std::string name;
  const auto entries = doc_.children(mapping);
  for (size_t i = 0; i + 1 < entries.size(); i += 2) {
    const Node& key = doc_.node(entries[i]);
    if (IsMergeKey(key)) {
      merge = entries[i + 1];
      continue;
    }
    if (!DecodeText(entries[i], name)) continue;
    if (seen != nullptr && !seen->insert(name).second) continue;
    size_t field = 0;
    while (field < N && type.fields[field].key != name) ++field;
    if (field == N) {
      if (marks_ != nullptr) marks_->UnknownKey(out, name, entries[i]);
      continue;
    }
    if (done[field]) {
      if (faults_.HasRoom()) {
        faults_.Add({key.line, doc_.column(entries[i]),
                     "field " + name + " already set in type " + std::string(type.typeText)});
      } else {
        faults_.CountHidden(1);
      }
      continue;
    }
    done[field] = true;
    if (marks_ != nullptr) marks_->FieldKey(out, name, entries[i]);
    type.fields[field].decode(*this, entries[i + 1], out);
  }
  return merge;
}

// Merged mappings are applied after the holder's own keys, depth first and in
// order, each skipping keys already taken. This runs on an explicit work list
// so that long chains of merges cannot exhaust the call stack.
template <typename Record, size_t N>
void Decoder::ApplyMapping(const Node& mapping, Record& out, const RecordType<Record, N>& type) {
  const std::optional<NodeId> merge = ApplyKeys(mapping, out, type, nullptr);
  if (!merge) return;

  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < mapping.count; i += 2) {
    Visit(doc_.children(mapping)[i], [&](NodeId, const Node& key) {
      if (key.kind == NodeKind::Scalar) {
        ResolvedScalar s = Resolve(key);
        if (s.value.kind != ScalarKind::Null) seen.emplace(s.text());
      }
      return true;
    });
  }

  // A merged mapping, or a list of them, is being decoded until the merges
  // nested in it are done; EndMerge then takes it, or the alias of it, off.
  enum class Step { MergeValue, MergeEntry, EndMerge };
  std::vector<std::pair<Step, NodeId>> work{{Step::MergeValue, *merge}};
  while (!work.empty()) {
    const auto [step, id] = work.back();
    work.pop_back();
    const Node& n = doc_.node(id);
    if (step == Step::EndMerge) {
      const NodeId merged = n.kind == NodeKind::Alias ? doc_.aliasTargetId(n) : id;
      if (n.kind == NodeKind::Alias) LeaveAlias();
      if (doc_.node(merged).anchored) decoding_.erase(merged);
      continue;
    }
    if (step == Step::MergeValue && n.kind == NodeKind::Sequence) {
      if (n.anchored) decoding_.insert(id);
      work.emplace_back(Step::EndMerge, id);
      const auto entries = doc_.children(n);
      for (size_t i = entries.size(); i-- > 0;) work.emplace_back(Step::MergeEntry, entries[i]);
      continue;
    }
    if (n.kind == NodeKind::Alias && InsideItsValue(n)) continue;
    const bool isMapping = n.kind == NodeKind::Mapping ||
                           (n.kind == NodeKind::Alias && doc_.aliasTarget(n).kind == NodeKind::Mapping);
    if (!isMapping) {
      Stop(std::string(kMergeFault));
      continue;
    }

    CountStep();
    NodeId target = id;
    if (n.kind == NodeKind::Alias) {
      EnterAlias();
      CountStep();
      target = doc_.aliasTargetId(n);
    }
    const Node& merged = doc_.node(target);
    if (merged.anchored) decoding_.insert(target);
    work.emplace_back(Step::EndMerge, id);
    if (HasRepeatedKeys(target, merged)) continue;
    if (auto nested = ApplyKeys(merged, out, type, &seen)) work.emplace_back(Step::MergeValue, *nested);
  }
}

template <typename Record, size_t N>
std::vector<std::string_view> KeysOf(const RecordType<Record, N>& type) {
  std::vector<std::string_view> keys;
  for (const Field<Record>& field : type.fields) keys.push_back(field.key);
  return keys;
}

}  // namespace

Result<schema::Song, LoadFailure> DecodeSong(std::string_view bytes) {
  auto doc = ReadDocument(bytes);
  if (!doc.ok()) return std::move(doc.error());
  return Decoder(doc.value(), SongText::AsWritten).Run();
}

MarkedSong DecodeMarkedSong(std::string_view bytes, SongText shown) {
  MarkedSong result;
  auto doc = ReadDocument(bytes, NodeSpans::Keep);
  if (!doc.ok()) {
    result.failure = std::move(doc.error());
    return result;
  }
  SongMarker marker(doc.value(), result.marks);
  schema::Song song;
  bool whole = true;
  result.failure = Decoder(doc.value(), shown, &marker).DecodeInto(song, whole);
  if (!result.failure) {
    result.song = std::move(song);
  } else if (whole) {
    result.pastFaults = std::move(song);
  } else {
    result.marks = {};
  }
  return result;
}

}  // namespace vorlo::config::detail

namespace vorlo::config {

std::vector<std::string_view> SongKeys() { return detail::KeysOf(detail::kSongType); }
std::vector<std::string_view> TrackKeys() { return detail::KeysOf(detail::kTrackType); }

}  // namespace vorlo::config
