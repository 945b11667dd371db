#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lib/config/marks/song_marks.h"
#include "lib/config/reading/node_tree.h"
#include "schema/song_schema.h"

namespace vorlo::config::detail {

// The marks that tools keep of a record.
template <typename Record>
struct MarksOf;
template <>
struct MarksOf<schema::Song> {
  using type = SongMarks;
};
template <>
struct MarksOf<schema::Track> {
  using type = TrackMarks;
};

// The keys of a record, how each decodes into its field, for a `Decoder`
// with DecodeText, DecodeInt, DecodeFloat, DecodeBool, DecodeTextList and
// DecodeTrackList, and where marks keep the place of the key and its value,
// if they do.
template <typename Decoder, typename Record>
struct Field {
  using MarkedKey = KeyMark MarksOf<Record>::type::*;

  std::string_view key;
  void (*decode)(Decoder&, NodeId, Record&);
  MarkedKey mark = nullptr;
};

template <typename Decoder, typename Record, size_t N>
struct RecordType {
  std::string_view typeText;  // as type faults name the record
  std::array<Field<Decoder, Record>, N> fields;
};

template <typename Decoder>
inline const RecordType<Decoder, schema::Track, 6> kTrackType{
    "schema.Track",
    {{
        {"name", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeText(v, t.Name); }},
        {"instrument", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeText(v, t.Instrument); },
         &TrackMarks::instrument},
        {"volume", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeFloat(v, t.Volume); }, &TrackMarks::volume},
        {"pan", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeFloat(v, t.Pan); }, &TrackMarks::pan},
        {"pattern", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeTextList(v, t.Pattern); }},
        {"loop", [](Decoder& d, NodeId v, schema::Track& t) { d.DecodeBool(v, t.Loop); }},
    }}};

template <typename Decoder>
inline const RecordType<Decoder, schema::Song, 5> kSongType{
    "schema.Song",
    {{
        {"name", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeText(v, s.Name); }, &SongMarks::name},
        {"bpm", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeInt(v, s.BPM); }, &SongMarks::bpm},
        {"length", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeInt(v, s.Length); }, &SongMarks::length},
        {"volume", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeFloat(v, s.Volume); }},
        {"tracks", [](Decoder& d, NodeId v, schema::Song& s) { d.DecodeTrackList(v, s.Tracks); }},
    }}};

template <typename Decoder, typename Record, size_t N>
std::vector<std::string_view> KeysOf(const RecordType<Decoder, Record, N>& type) {
  std::vector<std::string_view> keys;
  for (const Field<Decoder, Record>& field : type.fields) keys.push_back(field.key);
  return keys;
}

}  // namespace vorlo::config::detail
