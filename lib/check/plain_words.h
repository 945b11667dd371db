#pragma once

#include <optional>
#include <string_view>

#include "lib/check/diagnostic.h"
#include "lib/config/marks/song_marks.h"

namespace vorlo::check {

// What a field holds, in plain words, and a value to show it with: "bpm is a
// whole number of beats a minute" and "120". The song schema's messages say
// the same.
struct FieldWords {
  std::string_view field;  // the key; "pattern entry" and "track" for a list's entries
  std::string_view holds;
  std::string_view example;
};

// The words of the field that a value of type text `into` was meant for
// (`field` is its key); none for a type the song does not have.
std::optional<FieldWords> WordsFor(std::string_view field, std::string_view into);

// The note under a type fault: what the field holds and how to write it,
// with the song's own value in the example where it has one ("bpm: 120" for
// `bpm: 120x`), and, where the value written so is sure, a fix that writes
// it (a quoted number without its quotes, a number without its unit, a
// percentage as a fraction, a pattern written as one text as a list).
std::optional<Diagnostic> HowToWrite(const config::WrongValue& value);

}  // namespace vorlo::check
