#include "lib/check/json_report.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "lib/audio/generator.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/pitch.h"
#include "lib/audio/refusals.h"

namespace vorlo::check {
namespace {

using Layout = JsonWriter::Layout;

// A line or column from 1, or null for 0 (not known).
void Place(JsonWriter& json, uint32_t value) {
  if (value == 0) {
    json.Null();
  } else {
    json.Integer(value);
  }
}

bool IsWhole(const config::TextSpan& span) { return span.line != 0 && span.column != 0 && span.endLine != 0; }

// A span, or null where its end is not known.
void Span(JsonWriter& json, const config::TextSpan& span) {
  if (!IsWhole(span)) {
    json.Null();
    return;
  }
  json.BeginObject(Layout::Inline);
  json.Key("line");
  json.Integer(span.line);
  json.Key("column");
  json.Integer(span.column);
  json.Key("endLine");
  json.Integer(span.endLine);
  json.Key("endColumn");
  json.Integer(span.endColumn);
  json.EndObject();
}

void DiagnosticJson(JsonWriter& json, const Diagnostic& diagnostic) {
  json.BeginObject();
  json.Key("severity");
  json.String(SeverityWord(diagnostic.severity));
  json.Key("line");
  Place(json, diagnostic.span.line);
  json.Key("column");
  Place(json, diagnostic.span.column);
  json.Key("span");
  Span(json, diagnostic.span);
  json.Key("text");
  json.String(diagnostic.text);
  json.Key("suggestion");
  if (diagnostic.fix) {
    json.String(diagnostic.fix->text);
  } else {
    json.Null();
  }
  json.Key("fix");
  if (diagnostic.fix && IsWhole(diagnostic.fix->span)) {
    json.BeginObject(Layout::Inline);
    json.Key("span");
    Span(json, diagnostic.fix->span);
    json.Key("text");
    json.String(diagnostic.fix->text);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("notes");
  json.BeginArray();
  for (const Diagnostic& note : diagnostic.notes) DiagnosticJson(json, note);
  json.EndArray();
  json.EndObject();
}

// The mix's length in frames as the renderer makes it; none for a song it
// refuses for its tempo or size.
std::optional<int64_t> FramesOf(const schema::Song& song) {
  const double samplesPerBeat = audio::SamplesPerBeat(song.BPM, audio::SampleRate);
  bool sized = true;
  // The first refusal, if any, is the one about the song's tempo or size.
  audio::FindRefusals(song, samplesPerBeat, [&](const audio::Refusal& refusal) {
    sized = refusal.subject != audio::Refusal::Subject::Length &&
            refusal.subject != audio::Refusal::Subject::Tempo;
    return false;
  });
  if (!sized) return std::nullopt;
  return audio::FrameCount(song.CalculateTotalLength(), samplesPerBeat);
}

// A pattern entry as JSON, on one line. A song holds millions of entries but
// few texts, so what an entry's text makes of it is kept for the texts met.
class EntryJson {
 public:
  std::string_view Of(const std::string& entry, const config::TextSpan& span) {
    text_.assign(Head(entry));
    if (!IsWhole(span)) {
      text_ += "null}";
      return text_;
    }
    text_ += "{\"line\": ";
    Append(span.line);
    text_ += ", \"column\": ";
    Append(span.column);
    text_ += ", \"endLine\": ";
    Append(span.endLine);
    text_ += ", \"endColumn\": ";
    Append(span.endColumn);
    text_ += "}}";
    return text_;
  }

 private:
  // Kept for this many texts at most, so a song of texts all different
  // costs no more than one line of its own each.
  static constexpr size_t kKept = 256;

  // "{"text": ..., "pitch": ..., "readable": ..., "span": "
  std::string_view Head(const std::string& entry) {
    if (const auto kept = heads_.find(entry); kept != heads_.end()) return kept->second;
    std::ostringstream out;
    {
      JsonWriter json(out);
      const bool rest = audio::isRest(entry);
      json.BeginObject(Layout::Inline);
      json.Key("text");
      json.String(entry);
      json.Key("pitch");
      if (rest) {
        json.Null();
      } else {
        json.Number(audio::noteToFreq(entry));
      }
      json.Key("readable");
      json.Bool(rest || audio::isReadableNote(entry));
      json.EndObject();
    }
    // The writer closed the object and ended the document; the span goes in their place.
    fresh_ = out.str();
    fresh_.resize(fresh_.size() - 2);
    fresh_ += ", \"span\": ";
    if (heads_.size() >= kKept) return fresh_;
    return heads_.emplace(entry, fresh_).first->second;
  }

  void Append(uint32_t value) {
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text_.append(digits.data(), static_cast<size_t>(end - digits.data()));
  }

  std::unordered_map<std::string, std::string> heads_;
  std::string fresh_;  // the head of a text not kept
  std::string text_;
};

void TrackJson(JsonWriter& json, const schema::Track& track, const config::SongMarks& songMarks,
               const config::TrackMarks* marks, EntryJson& entries) {
  json.BeginObject();
  json.Key("name");
  json.String(track.Name);
  json.Key("instrument");
  json.String(track.Instrument);
  json.Key("waveform");
  const audio::Waveform waveform = audio::waveformNamed(track.Instrument);
  if (waveform == audio::Waveform::none) {
    json.Null();
  } else {
    json.String(audio::instrumentNames[static_cast<size_t>(waveform)]);
  }
  json.Key("loop");
  json.Bool(track.Loop);
  json.Key("pattern");
  json.BeginArray();
  for (size_t beat = 0; beat < track.Pattern.size(); ++beat) {
    json.Written(entries.Of(track.Pattern[beat], marks != nullptr ? songMarks.EntryAt(*marks, beat) : config::TextSpan{}));
  }
  json.EndArray();
  json.EndObject();
}

void SongJson(JsonWriter& json, const schema::Song& song, const config::SongMarks& marks) {
  const std::optional<int64_t> frames = FramesOf(song);
  json.BeginObject();
  json.Key("name");
  json.String(song.Name);
  json.Key("tempo");
  json.Integer(song.BPM);
  json.Key("bars");
  json.Integer(song.Length);
  json.Key("beats");
  json.Integer(song.CalculateTotalLength());
  json.Key("frames");
  if (frames) {
    json.Integer(*frames);
  } else {
    json.Null();
  }
  json.Key("tracks");
  json.BeginArray();
  EntryJson entries;
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    TrackJson(json, song.Tracks[i], marks, i < marks.tracks.size() ? &marks.tracks[i] : nullptr, entries);
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

JsonReport::JsonReport(std::ostream& out) : json_(out) {
  json_.BeginObject();
  json_.Key("files");
  json_.BeginArray();
}

void JsonReport::Add(std::string_view path, const SongReport& check) {
  json_.BeginObject();
  json_.Key("file");
  json_.String(path);
  json_.Key("diagnostics");
  json_.BeginArray();
  for (const Diagnostic& diagnostic : check.diagnostics) DiagnosticJson(json_, diagnostic);
  json_.EndArray();
  json_.Key("song");
  if (check.loaded.song) {
    SongJson(json_, *check.loaded.song, check.loaded.marks);
  } else {
    json_.Null();
  }
  json_.EndObject();
}

void JsonReport::End() {
  json_.EndArray();
  json_.EndObject();
}

std::string JsonReportOf(std::string_view path, const SongReport& check) {
  std::ostringstream text;
  {
    JsonReport report(text);
    report.Add(path, check);
    report.End();
  }
  return text.str();
}

}  // namespace vorlo::check
