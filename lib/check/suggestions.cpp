#include "lib/check/suggestions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "lib/audio/pitch.h"

namespace vorlo::check {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameButCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// Optimal string alignment distance over case-folded bytes.
size_t EditDistance(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  const size_t m = b.size();
  // Three rows: the one before last, the last and the current.
  std::vector<size_t> before(m + 1), last(m + 1), current(m + 1);
  for (size_t j = 0; j <= m; ++j) last[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    current[0] = i;
    for (size_t j = 1; j <= m; ++j) {
      const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
      current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, current);
  }
  return last[m];
}

// Words from sheet music, trackers and synthesisers, and vorlo's name for each.
struct Meaning {
  std::string_view word;
  std::string_view meant;
};

constexpr std::array<Meaning, 9> kKeyWords{{
    {"tempo", "bpm"},
    {"bars", "length"},
    {"measures", "length"},
    {"notes", "pattern"},
    {"melody", "pattern"},
    {"sequence", "pattern"},
    {"wave", "instrument"},
    {"waveform", "instrument"},
    {"sound", "instrument"},
}};

constexpr std::array<Meaning, 2> kEntryWords{{
    {"r", "."},
    {"rest", "."},
}};

std::optional<std::string_view> Lookup(std::span<const Meaning> words, std::string_view text) {
  for (const Meaning& m : words) {
    if (SameButCase(text, m.word)) return m.meant;
  }
  return std::nullopt;
}

// The note of a MIDI note number in vorlo's range, C0 (12) to G9 (127); 60 is C4.
std::optional<std::string> MidiNote(std::string_view text) {
  if (text.empty() || text.size() > 3 || text[0] == '0' ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int number = 0;
  for (char c : text) number = number * 10 + (c - '0');
  if (number < 12 || number > 127) return std::nullopt;
  static constexpr std::array<std::string_view, 12> names{"C", "C#", "D", "D#", "E", "F",
                                                          "F#", "G", "G#", "A", "A#", "B"};
  return std::string(names[static_cast<size_t>(number % 12)]) + static_cast<char>('0' + number / 12 - 1);
}

bool Begins(std::string_view text, std::string_view prefix) {
  return prefix.size() >= 3 && text.size() > prefix.size() && SameButCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<std::string_view> NearMiss(std::string_view text,
                                         std::span<const std::string_view> candidates) {
  for (std::string_view candidate : candidates) {
    if (SameButCase(text, candidate)) return candidate;
  }
  std::optional<std::string_view> nearest;
  size_t nearestDistance = 0;
  for (std::string_view candidate : candidates) {
    const size_t allowed = candidate.size() <= 4 ? 1 : 2;
    // No distance within the bound is possible between texts whose lengths differ by more.
    const size_t gap = text.size() > candidate.size() ? text.size() - candidate.size()
                                                      : candidate.size() - text.size();
    if (gap > allowed) continue;
    const size_t distance = EditDistance(text, candidate);
    if (distance <= allowed && (!nearest || distance < nearestDistance)) {
      nearest = candidate;
      nearestDistance = distance;
    }
  }
  if (nearest) return nearest;
  for (std::string_view candidate : candidates) {
    if (Begins(text, candidate) || Begins(candidate, text)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string_view> KeyForWord(std::string_view word) { return Lookup(kKeyWords, word); }

std::optional<std::string> NoteSuggestion(std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  if (auto meant = Lookup(kEntryWords, entry)) return std::string(*meant);
  if (auto note = MidiNote(entry)) return note;
  std::string note(entry);
  if (note[0] >= 'a' && note[0] <= 'z') note[0] = static_cast<char>(note[0] - 'a' + 'A');
  if (note[0] == 'H') note[0] = 'B';
  if (note.size() == 1 || (note.size() == 2 && (note[1] == '#' || note[1] == 'b'))) note += '4';
  if (audio::isReadableNote(note)) return note;

  struct Respelling {
    std::string_view name;
    char letter;
    int octaveShift;
  };
  static constexpr std::array<Respelling, 4> respellings{{
      {"Cb", 'B', -1}, {"Fb", 'E', 0}, {"E#", 'F', 0}, {"B#", 'C', 1}}};
  if (note.size() != 3 || note[2] < '0' || note[2] > '9') return std::nullopt;
  for (const Respelling& r : respellings) {
    const int octave = note[2] - '0' + r.octaveShift;
    if (note.substr(0, 2) == r.name && octave >= 0 && octave <= 9) {
      return std::string{r.letter, static_cast<char>('0' + octave)};
    }
  }
  return std::nullopt;
}

}  // namespace vorlo::check
