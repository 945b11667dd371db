// What the playground page needs to know of a song before and beside its
// render: how many frames it makes (to refuse songs too large for the
// browser's memory) and the pitch of every pattern entry (for the piano-roll).

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/audio/generator.h"
#include "lib/audio/pitch.h"
#include "lib/config/parser.h"
#include "lib/platform/format.h"

namespace {

void AppendJsonText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  out += std::isfinite(value) ? vorlo::platform::FormatShortest(value) : "0";
}

// The mix's length in frames as the renderer computes it; 0 for a song it
// refuses for its tempo or length, which the run then reports.
double FramesOf(const vorlo::schema::Song& song) {
  const int64_t beats = song.CalculateTotalLength();
  if (beats <= 0 || song.BPM < 1) return 0;
  const double samplesPerBeat = (60 / static_cast<double>(song.BPM)) * vorlo::audio::SampleRate;
  return std::trunc(static_cast<double>(beats) * samplesPerBeat);
}

}  // namespace

// A JSON object {"ok", "beats", "frames", "tracks": [{"name", "instrument",
// "loop", "pitches"}]} of the song file at `path`, a pitch in Hz for each
// pattern entry (0 for a rest); {"ok": false} when the song does not load.
extern "C" const char* vorlo_song_summary(const char* path) {
  static std::string json;
  auto loaded = vorlo::config::LoadSong(path);
  if (!loaded.ok()) return json.assign("{\"ok\":false}").c_str();
  const vorlo::schema::Song& song = loaded.value();

  json = "{\"ok\":true,\"beats\":";
  AppendJsonNumber(json, static_cast<double>(song.CalculateTotalLength()));
  json += ",\"frames\":";
  AppendJsonNumber(json, FramesOf(song));
  json += ",\"tracks\":[";
  for (size_t t = 0; t < song.Tracks.size(); ++t) {
    const vorlo::schema::Track& track = song.Tracks[t];
    if (t > 0) json += ',';
    json += "{\"name\":";
    AppendJsonText(json, track.Name);
    json += ",\"instrument\":";
    AppendJsonText(json, track.Instrument);
    json += track.Loop ? ",\"loop\":true" : ",\"loop\":false";
    json += ",\"pitches\":[";
    for (size_t i = 0; i < track.Pattern.size(); ++i) {
      const std::string& note = track.Pattern[i];
      if (i > 0) json += ',';
      AppendJsonNumber(json, note.empty() || note == "." ? 0 : vorlo::audio::noteToFreq(note));
    }
    json += "]}";
  }
  json += "]}";
  return json.c_str();
}
