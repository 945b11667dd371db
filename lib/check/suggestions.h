#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlo::check {

// The candidate a misspelt `text` most likely stands for: one that differs
// only in case; else the nearest by edit distance (insertions, deletions,
// replacements and swaps of neighbouring bytes, case ignored), within 1 for
// candidates of up to four bytes and 2 for longer ones; else one that begins
// the text or that the text begins, three bytes at least ("sawtooth" for
// "saw"). Ties go to the earlier candidate.
std::optional<std::string_view> NearMiss(std::string_view text,
                                         std::span<const std::string_view> candidates);

// The key a word musicians use stands for ("tempo" is "bpm", "notes" is
// "pattern"), case ignored; the key may belong to either record.
std::optional<std::string_view> KeyForWord(std::string_view word);

// What a pattern entry that is neither a rest nor a readable note probably
// means: "." for a rest written as a word ("r", "rest"); the note of a MIDI
// number ("60" is "C4"); else the note as vorlo spells it, from a letter in
// either case ("g4"), H as B, the default octave 4 added to a bare name
// ("C"), the note a flat or sharp without a pitch of its own stands for
// ("Cb4" is "B3", "E#4" is "F4"), the signs of sheet music ("F♯4" is "F#4",
// "B♭3" is "Bb3", "E♮4" is "E4", double sharps and flats), a solfège
// syllable ("Sol4" is "G4") or a German name ("Fis4" is "F#4").
std::optional<std::string> NoteSuggestion(std::string_view entry);

// Plain words on how vorlo spells what such an entry spells otherwise: the
// signs of sheet music, solfège and German names, and a chord symbol
// ("Cmaj", "Am7") or several notes in one entry ("C4 E4"), which vorlo reads
// as one note.
std::optional<std::string> EntryHint(std::string_view entry);

}  // namespace vorlo::check
