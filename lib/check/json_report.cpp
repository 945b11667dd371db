#include "lib/check/json_report.h"

#include <cstdint>
#include <optional>

#include "lib/audio/generator.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/pitch.h"
#include "lib/audio/refusals.h"

namespace vorlo::check {
namespace {

using json = nlohmann::ordered_json;

// A line or column from 1, or null for 0 (not known).
json Place(uint32_t value) { return value == 0 ? json(nullptr) : json(value); }

json DiagnosticJson(const Diagnostic& diagnostic) {
  return {
      {"severity", SeverityWord(diagnostic.severity)},
      {"line", Place(diagnostic.line)},
      {"column", Place(diagnostic.column)},
      {"text", diagnostic.text},
      {"suggestion", diagnostic.suggestion ? json(*diagnostic.suggestion) : json(nullptr)},
  };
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

json SpanJson(const config::TextSpan& span) {
  if (span.line == 0) return nullptr;
  return {{"line", span.line}, {"column", span.column}, {"endLine", span.endLine}, {"endColumn", span.endColumn}};
}

json TrackJson(const schema::Track& track, const config::TrackMarks* marks) {
  json pattern = json::array();
  for (size_t beat = 0; beat < track.Pattern.size(); ++beat) {
    const std::string& entry = track.Pattern[beat];
    const bool hasSpan = marks != nullptr && beat < marks->pattern.size();
    pattern.push_back({
        {"text", entry},
        {"pitch", audio::isRest(entry) ? json(nullptr) : json(audio::noteToFreq(entry))},
        {"span", hasSpan ? SpanJson(marks->pattern[beat]) : json(nullptr)},
    });
  }
  const audio::Waveform waveform = audio::waveformNamed(track.Instrument);
  return {
      {"name", track.Name},
      {"instrument", track.Instrument},
      {"waveform", waveform == audio::Waveform::none
                       ? json(nullptr)
                       : json(audio::instrumentNames[static_cast<size_t>(waveform)])},
      {"loop", track.Loop},
      {"pattern", std::move(pattern)},
  };
}

json SongJson(const schema::Song& song, const config::SongMarks& marks) {
  const std::optional<int64_t> frames = FramesOf(song);
  json tracks = json::array();
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    tracks.push_back(TrackJson(song.Tracks[i], i < marks.tracks.size() ? &marks.tracks[i] : nullptr));
  }
  return {
      {"name", song.Name},
      {"tempo", song.BPM},
      {"bars", song.Length},
      {"beats", song.CalculateTotalLength()},
      {"frames", frames ? json(*frames) : json(nullptr)},
      {"tracks", std::move(tracks)},
  };
}

}  // namespace

void JsonReport::Add(std::string_view path, const SongReport& check) {
  json diagnostics = json::array();
  for (const Diagnostic& diagnostic : check.diagnostics) diagnostics.push_back(DiagnosticJson(diagnostic));
  files_.push_back({
      {"file", path},
      {"diagnostics", std::move(diagnostics)},
      {"song", check.loaded.song ? SongJson(*check.loaded.song, check.loaded.marks) : json(nullptr)},
  });
}

std::string JsonReport::Text() const {
  // Pure ASCII: what the song holds reaches the report as \u escapes, so no
  // control character of its own (DEL, C1, a line separator) goes out raw.
  return json{{"files", files_}}.dump(2, ' ', true, json::error_handler_t::replace) + "\n";
}

}  // namespace vorlo::check
