// What a page needs to know of vorlo to draw and edit a song as vorlo
// renders it, asked of the renderer's own code so that the page keeps no
// copies (the package's facts()): the notes a pattern can name with their pitches, how a
// rest is written, the instruments and one period of each raw waveform,
// the sample rate, the largest song file vorlo reads, and how a pattern
// steps through the beats.

#include <algorithm>
#include <array>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/audio/generator.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/pattern_steps.h"
#include "lib/audio/pitch.h"
#include "lib/audio/waveforms.h"
#include "lib/platform/fs.h"

namespace {

using vorlo::audio::Waveform;

// The pitch names of one octave from C up, as the page writes them: of the
// spellings vorlo reads (a letter, then a sharp, a flat or neither), one for
// each pitch, a natural or a sharp before a flat.
std::vector<std::string> OctaveNames() {
  std::vector<std::pair<double, std::string>> found;
  for (const char letter : std::string_view("CDEFGAB")) {
    for (const std::string_view mark : {"", "#", "b"}) {
      const std::string name = letter + std::string(mark);
      if (!vorlo::audio::isReadableNote(name + "4")) continue;
      const double pitch = vorlo::audio::noteToFreq(name + "4");
      const bool taken = std::any_of(found.begin(), found.end(), [&](const auto& known) { return known.first == pitch; });
      if (!taken) found.emplace_back(pitch, name);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [pitch, name] : found) names.push_back(std::move(name));
  return names;
}

// One period of `waveform` at full amplitude, in `samples` steps.
std::vector<double> Period(Waveform waveform, size_t samples) {
  namespace detail = vorlo::audio::detail;
  std::vector<double> out(samples);
  const detail::NotePart part{0, samples};
  // A tone of 1 Hz sampled `samples` times a second.
  const double step = 1.0 / static_cast<double>(samples);
  switch (waveform) {
    case Waveform::sine: detail::sineWave(out, part, step, 2 * std::numbers::pi, 1); break;
    case Waveform::square: detail::squareWave(out, part, step, 2 * std::numbers::pi, 1); break;
    case Waveform::saw: detail::sawWave(out, part, step, 1, 1); break;
    case Waveform::triangle: detail::triangleWave(out, part, step, 1, 1); break;
    case Waveform::none: break;
  }
  return out;
}

}  // namespace

// The facts as JSON: sampleRate, songByteLimit, rest, keys (every note a
// pattern can name, lowest first: its name and its pitch in Hz) and waves
// (each instrument's name and one period of its waveform).
extern "C" const char* vorlo_page_facts() {
  static const std::string facts = [] {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    const std::vector<std::string> names = OctaveNames();
    for (char octave = '0'; octave <= '9'; ++octave) {
      for (const std::string& name : names) {
        keys.push_back({{"name", name + octave}, {"pitch", vorlo::audio::noteToFreq(name + octave)}});
      }
    }
    nlohmann::ordered_json waves = nlohmann::ordered_json::array();
    for (size_t i = 0; i < vorlo::audio::instrumentNames.size(); ++i) {
      waves.push_back({{"instrument", vorlo::audio::instrumentNames[i]},
                       {"period", Period(static_cast<Waveform>(i), 256)}});
    }
    return nlohmann::ordered_json{
        {"sampleRate", vorlo::audio::SampleRate},
        {"songByteLimit", vorlo::platform::kMaxReadSize},
        {"rest", vorlo::audio::kRest},
        {"keys", std::move(keys)},
        {"waves", std::move(waves)},
    }.dump();
  }();
  return facts.c_str();
}

// How a track's pattern steps through the beats, so that the roll, the tones
// and the playhead show the entries the renderer plays; in JavaScript's
// numbers. The index of the entry heard at `beat`, or -1 where it rests.
extern "C" double vorlo_entry_at(double entries, int loop, double beat) {
  return static_cast<double>(
      vorlo::audio::EntryAtBeat(static_cast<int64_t>(entries), loop != 0, static_cast<int64_t>(beat)));
}

// How many of a pattern's first entries are heard in a song of `beats` beats.
extern "C" double vorlo_sounding_entries(double entries, double beats) {
  return static_cast<double>(
      vorlo::audio::SoundingEntries(static_cast<int64_t>(entries), static_cast<int64_t>(beats)));
}
