#include "lib/check/suggestions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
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

constexpr std::string_view kSignsHint = "vorlo writes sharps as \"#\", flats as \"b\" and naturals as the letter alone";
constexpr std::string_view kOneNoteHint = "a pattern entry is one note; write the chord's notes on tracks of their own";

// The signs of sharps, flats and naturals that sheet music and fonts use,
// in UTF-8, and the semitones each moves a note.
struct Sign {
  std::string_view text;
  int semitones;
};
constexpr std::array<Sign, 7> kSigns{{
    {"#", 1}, {"b", -1},
    {"\u266F", 1},       // ♯
    {"\u266D", -1},      // ♭
    {"\u266E", 0},       // ♮
    {"\U0001D12A", 2},   // double sharp
    {"\U0001D12B", -2},  // double flat
}};
constexpr std::array<Sign, 1> kWideSharp{{{"\uFF03", 1}}};  // a full-width #

// Semitones above C of each letter, from C.
constexpr std::string_view kLetters = "CDEFGAB";
constexpr std::array<int, 7> kSemitones{0, 2, 4, 5, 7, 9, 11};

// Solfège syllables, as the fixed-do naming of Romance languages reads
// them, with the letter of each.
struct Syllable {
  std::string_view text;
  char letter;
};
constexpr std::array<Syllable, 10> kSyllables{{
    {"do", 'C'}, {"re", 'D'}, {"r\u00E9", 'D'}, {"mi", 'E'}, {"fa", 'F'},
    {"sol", 'G'}, {"so", 'G'}, {"la", 'A'}, {"si", 'B'}, {"ti", 'B'},
}};

// A note as a musician may spell it: a letter or syllable, its sharps and
// flats, and an octave (4 when none is written).
struct NoteSpelling {
  enum class Kind : uint8_t { Letters, Signs, Syllable, German };
  Kind kind = Kind::Letters;
  std::string_view word;  // as written, for a syllable or a German name
  char letter = 'C';
  int semitones = 0;  // moved by its accidentals
  int octave = 4;
  bool flat = false;  // spelt with a flat, so written with one where vorlo has it

  // vorlo's spelling of the note, with its octave unless `withOctave` is
  // false; none outside octaves 0 to 9.
  std::optional<std::string> Written(bool withOctave = true) const {
    static constexpr std::array<std::string_view, 12> sharps{"C", "C#", "D", "D#", "E", "F",
                                                             "F#", "G", "G#", "A", "A#", "B"};
    static constexpr std::array<std::string_view, 12> flats{"C", "Db", "D", "Eb", "E", "F",
                                                            "Gb", "G", "Ab", "A", "Bb", "B"};
    const int pitch = octave * 12 + kSemitones[kLetters.find(letter)] + semitones;
    if (pitch < 0 || pitch >= 120) return std::nullopt;
    std::string note(flat ? flats[static_cast<size_t>(pitch % 12)] : sharps[static_cast<size_t>(pitch % 12)]);
    if (withOctave) note += static_cast<char>('0' + pitch / 12);
    return note;
  }
};

// What follows a note's name: signs, then an octave digit or nothing.
bool ReadSignsAndOctave(std::string_view rest, NoteSpelling& note) {
  bool unicode = false;
  for (bool found = true; found && !rest.empty();) {
    found = false;
    for (const std::span<const Sign> signs : {std::span<const Sign>(kSigns), std::span<const Sign>(kWideSharp)}) {
      for (const Sign& sign : signs) {
        if (!rest.starts_with(sign.text)) continue;
        note.semitones += sign.semitones;
        note.flat = note.flat || sign.semitones < 0;
        unicode = unicode || sign.text.size() > 1;
        rest.remove_prefix(sign.text.size());
        found = true;
        break;
      }
      if (found) break;
    }
  }
  if (unicode) note.kind = NoteSpelling::Kind::Signs;
  if (rest.empty()) return true;
  if (rest.size() != 1 || rest[0] < '0' || rest[0] > '9') return false;
  note.octave = rest[0] - '0';
  return true;
}

// German names: a letter, H for B, then "is" for a sharp and "es" (or "s"
// after A and E) for a flat, as in Fis, Es and As.
bool ReadGerman(std::string_view entry, NoteSpelling& note) {
  if (entry.size() < 2) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
  if (letter == 'B' || (kLetters.find(letter) == std::string_view::npos && letter != 'H')) return false;
  note.letter = letter == 'H' ? 'B' : letter;
  std::string_view rest = entry.substr(1);
  if (rest.starts_with("is")) {
    note.semitones = 1;
    rest.remove_prefix(2);
  } else if (rest.starts_with("es") && letter != 'E' && letter != 'A') {
    note.semitones = -1;
    note.flat = true;
    rest.remove_prefix(2);
  } else if (rest.starts_with("s") && (letter == 'E' || letter == 'A')) {
    note.semitones = -1;
    note.flat = true;
    rest.remove_prefix(1);
  } else {
    return false;
  }
  if (!rest.empty() && (rest.size() != 1 || rest[0] < '0' || rest[0] > '9')) return false;
  if (!rest.empty()) note.octave = rest[0] - '0';
  note.kind = NoteSpelling::Kind::German;
  const size_t nameSize = entry.size() - rest.size();
  note.word = entry.substr(0, nameSize);
  return true;
}

// The entry read as a letter (H for B, either case) or a solfège syllable,
// with its signs and octave; or a German name.
std::optional<NoteSpelling> ReadSpelling(std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  NoteSpelling note;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
  if (letter == 'H') letter = 'B';
  if (kLetters.find(letter) != std::string_view::npos) {
    note.letter = letter;
    if (ReadSignsAndOctave(entry.substr(1), note)) return note;
    note = {};
    if (ReadGerman(entry, note)) return note;
  }
  for (const Syllable& syllable : kSyllables) {
    if (entry.size() < syllable.text.size() || !SameButCase(entry.substr(0, syllable.text.size()), syllable.text)) {
      continue;
    }
    note = {};
    note.letter = syllable.letter;
    if (!ReadSignsAndOctave(entry.substr(syllable.text.size()), note)) continue;
    note.kind = NoteSpelling::Kind::Syllable;
    note.word = entry.substr(0, syllable.text.size());
    return note;
  }
  return std::nullopt;
}

// A chord symbol: a root, its sign, then a quality (m, maj, dim, sus ...)
// or a bass after "/".
bool IsChordName(std::string_view entry) {
  if (entry.size() < 2 || kLetters.find(entry[0]) == std::string_view::npos) return false;
  std::string_view rest = entry.substr(1);
  for (const Sign& sign : kSigns) {
    if (rest.starts_with(sign.text)) {
      rest.remove_prefix(sign.text.size());
      break;
    }
  }
  static constexpr std::array<std::string_view, 12> qualities{"maj", "min", "dim", "aug", "sus", "add", "m",
                                                              "M", "+", "/", "\u00B0", "\u00F8"};
  return std::any_of(qualities.begin(), qualities.end(), [&](std::string_view q) { return rest.starts_with(q); });
}

// Two notes or more in one entry: "C4 E4", "C4+E4", "C4/E4".
bool HoldsTwoNotes(std::string_view entry) {
  size_t notes = 0;
  for (size_t at = 0; at <= entry.size();) {
    const size_t end = std::min(entry.find_first_of(" +&/,", at), entry.size());
    const std::string_view part = entry.substr(at, end - at);
    if (!part.empty()) {
      if (!audio::isReadableNote(part) && !ReadSpelling(part)) return false;
      ++notes;
    }
    at = end + 1;
  }
  return notes >= 2;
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
  const std::optional<NoteSpelling> spelling = ReadSpelling(entry);
  if (!spelling) return std::nullopt;
  return spelling->Written();
}

std::optional<std::string> EntryHint(std::string_view entry) {
  if (const std::optional<NoteSpelling> spelling = ReadSpelling(entry)) {
    switch (spelling->kind) {
      case NoteSpelling::Kind::Letters: return std::nullopt;
      case NoteSpelling::Kind::Signs: return std::string(kSignsHint);
      case NoteSpelling::Kind::Syllable:
        return "vorlo names notes by letter: " + std::string(spelling->word) + " is " + spelling->letter;
      case NoteSpelling::Kind::German:
        return "vorlo names notes as English does: " + std::string(spelling->word) + " is " +
               spelling->Written(false).value_or("");
    }
  }
  if (IsChordName(entry) || HoldsTwoNotes(entry)) return std::string(kOneNoteHint);
  return std::nullopt;
}

}  // namespace vorlo::check
