/*
 * Checks three lookups that turn a mistaken word into a likely one, by tables of written text and
 * expected answer in which nullopt means that nothing is suggested. NearMiss compares a word with
 * a list of keys, KeyForWord goes from a musician's word to a key, and NoteSuggestion respells a
 * pattern entry. Each is called directly, without a song file.
 */
#include "lib/check/suggestions.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorlo::check {
namespace {

constexpr std::array<std::string_view, 6> kTrackKeys{"name", "instrument", "volume", "pan", "pattern", "loop"};

TEST(NearMiss, SuggestsForCaseSlipsAndSmallEdits) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> meant;
  };
  // Longer keys tolerate more: insturmnet is two swaps away from instrument and is matched, while
  // lp, two letters short of loop, is not. vol is three letters short of volume and passes because
  // it begins the key.
  for (const Case& c : {
           Case{"Instrument", "instrument"}, Case{"PATTERN", "pattern"},
           Case{"instrumnet", "instrument"},  // neighbours swapped
           Case{"instrment", "instrument"}, Case{"insturmnet", "instrument"},
           Case{"volum", "volume"}, Case{"lop", "loop"}, Case{"Pna", "pan"},
           Case{"paterns", "pattern"}, Case{"vol", "volume"},  // begins the key
           Case{"names", "name"},
           // Short keys allow one edit only; unrelated words get nothing.
           Case{"lp", std::nullopt}, Case{"pun", "pan"}, Case{"pin", "pan"}, Case{"pint", std::nullopt},
           Case{"colour", std::nullopt}, Case{"", std::nullopt}, Case{"no", std::nullopt},
       }) {
    EXPECT_EQ(NearMiss(c.text, kTrackKeys), c.meant) << c.text;
  }
}

TEST(KeyForWord, NamesTheKeyOfAMusiciansWord) {
  struct Case {
    std::string_view word;
    std::optional<std::string_view> key;
  };
  // Case is ignored but the word must match whole: Tempo is known, tempos and bar are not.
  for (const Case& c : {
           Case{"tempo", "bpm"}, Case{"Tempo", "bpm"}, Case{"bars", "length"}, Case{"measures", "length"},
           Case{"notes", "pattern"}, Case{"melody", "pattern"}, Case{"sequence", "pattern"},
           Case{"wave", "instrument"}, Case{"waveform", "instrument"}, Case{"sound", "instrument"},
           Case{"bar", std::nullopt}, Case{"tempos", std::nullopt}, Case{"bpm", std::nullopt},
       }) {
    EXPECT_EQ(KeyForWord(c.word), c.key) << c.word;
  }
}

TEST(NoteSuggestion, RespellsWhatTheTableCannotRead) {
  struct Case {
    std::string_view entry;
    std::optional<std::string> meant;
  };
  // A missing octave is taken as 4. Cb4 becomes B3 because the octave number changes at C. A MIDI
  // number divided by 12 gives the octave plus one, and the remainder gives the note: 61 is 5
  // remainder 1, so C#4.
  for (const Case& c : {
           Case{"g4", "G4"}, Case{"c#3", "C#3"}, Case{"bb2", "Bb2"}, Case{"H2", "B2"}, Case{"h", "B4"},
           Case{"C", "C4"}, Case{"F#", "F#4"}, Case{"Eb", "Eb4"},
           Case{"Cb4", "B3"}, Case{"Fb2", "E2"}, Case{"E#4", "F4"}, Case{"B#3", "C4"},
           Case{"Cb0", std::nullopt}, Case{"B#9", std::nullopt},
           Case{"A45", std::nullopt}, Case{"X4", std::nullopt}, Case{"-", std::nullopt}, Case{"", std::nullopt},
           // Rests written as words, and MIDI note numbers within C0..G9.
           Case{"r", "."}, Case{"R", "."}, Case{"rest", "."}, Case{"Rest", "."}, Case{"rests", std::nullopt},
           Case{"60", "C4"}, Case{"61", "C#4"}, Case{"69", "A4"}, Case{"12", "C0"}, Case{"127", "G9"},
           Case{"11", std::nullopt}, Case{"128", std::nullopt}, Case{"060", std::nullopt},
           Case{"6", std::nullopt}, Case{"60.5", std::nullopt},
       }) {
    EXPECT_EQ(NoteSuggestion(c.entry), c.meant) << c.entry;
  }
}

}  // namespace
}  // namespace vorlo::check
