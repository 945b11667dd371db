#include "lib/check/plain_words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "lib/platform/format.h"

namespace vorlo::check {
namespace {

constexpr std::array<FieldWords, 10> kWords{{
    {"bpm", "bpm is a whole number of beats a minute", "120"},
    {"length", "length is a whole number of bars of four beats", "8"},
    {"volume", "volume is a number, 0 for silence", "0.5"},
    {"pan", "pan is a number from -1 (left) to 1 (right)", "0"},
    {"loop", "loop is true or false", "true"},
    {"name", "name is one text", "My Song"},
    {"instrument", "instrument is one of sine, square, saw and triangle", "sine"},
    {"pattern", "a pattern is a list of notes, one a beat", "[C4, E4, G4, .]"},
    {"pattern entry", "a pattern entry is one note, or \".\" for a rest", "C4"},
    {"tracks", "tracks is a list: begin each track with \"- \"", "\n  - instrument: sine"},
}};
constexpr FieldWords kTrackWords{"track", "a track is a mapping of its keys", "- instrument: sine"};

const FieldWords* Words(std::string_view field) {
  const auto found = std::find_if(kWords.begin(), kWords.end(), [&](const FieldWords& w) { return w.field == field; });
  return found == kWords.end() ? nullptr : &*found;
}

// A number at the start of `text`, and what follows it.
struct LeadingNumber {
  double value;
  std::string wholePart;  // its sign and digits before any point, leading zeros left out
  bool whole;
  std::string_view rest;
};

std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  size_t end = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
  const size_t digits = end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == digits) return std::nullopt;
  bool whole = true;
  if (end + 1 < text.size() && text[end] == '.' && text[end + 1] >= '0' && text[end + 1] <= '9') {
    whole = false;
    for (++end; end < text.size() && text[end] >= '0' && text[end] <= '9';) ++end;
  }
  const std::string number(text.substr(text.starts_with('+') ? 1 : 0, end - (text.starts_with('+') ? 1 : 0)));
  std::string_view integer = text.substr(digits, end - digits);
  integer = integer.substr(0, integer.find('.'));
  integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string_view rest = text.substr(end);
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  while (rest.ends_with(' ')) rest.remove_suffix(1);
  return LeadingNumber{std::strtod(number.c_str(), nullptr),
                       std::string(text.starts_with('-') ? "-" : "").append(integer), whole, rest};
}

bool IsUnit(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The value written as the field holds it, and whether that is sure.
struct Rewritten {
  std::string text;
  bool sure;
};

// The song's own number in the field's form: a whole number for bpm and
// length, a number for volume and pan; what the quotes, a unit or a "%"
// leave. None where the value holds no number.
std::optional<Rewritten> NumberOf(const config::WrongValue& value) {
  const bool whole = value.into == "int";
  const std::optional<LeadingNumber> number = ReadLeadingNumber(value.text);
  if (!number || !std::isfinite(number->value)) return std::nullopt;
  // A whole number as its digits are written; more than a 64-bit number
  // holds is no fix.
  const bool fits = number->wholePart.size() <= 18;
  const std::string written = whole ? number->wholePart : platform::FormatShortest(number->value);
  if (number->rest.empty()) {
    // A fraction for a whole number: its whole part shows the form, but
    // which whole number is meant is the song's to say.
    return Rewritten{written, (!whole || (number->whole && fits))};
  }
  if (number->rest == "%" && !whole) return Rewritten{platform::FormatShortest(number->value / 100), true};
  if (IsUnit(number->rest) && (number->whole || !whole)) return Rewritten{written, !whole || fits};
  return std::nullopt;
}

// The entries of a pattern written as one text, as a list.
std::optional<std::string> AsList(std::string_view text) {
  std::string list;
  for (size_t at = 0; at < text.size();) {
    const size_t start = text.find_first_not_of(" ,\t\n", at);
    if (start == std::string::npos) break;
    const size_t end = std::min(text.find_first_of(" ,\t\n", start), text.size());
    list += (list.empty() ? "[" : ", ") + std::string(text.substr(start, end - start));
    at = end;
  }
  if (list.empty()) return std::nullopt;
  return list + "]";
}

}  // namespace

std::optional<FieldWords> WordsFor(std::string_view field, std::string_view into) {
  if (into == "schema.Track") return kTrackWords;
  if (into == "string" && field == "pattern") return *Words("pattern entry");
  if (const FieldWords* words = Words(field)) return *words;
  return std::nullopt;
}

std::optional<Diagnostic> HowToWrite(const config::WrongValue& value) {
  const std::optional<FieldWords> words = WordsFor(value.field, value.into);
  if (!words) return std::nullopt;
  const bool list = value.tag == "!!seq";
  const bool mapping = value.tag == "!!map";
  std::string text(words->holds);
  std::optional<Rewritten> rewritten;
  if (list || mapping) {
    if (words->field == "pattern entry" && list) {
      return Diagnostic::Note(value.span, "a pattern entry is one note; write the chord's notes on tracks of their own");
    }
    if (words->field != "pattern" && words->field != "tracks") {
      text += list ? ", not a list" : ", not a mapping";
    }
  } else if (value.into == "[]string") {
    if (const std::optional<std::string> entries = AsList(value.text)) rewritten = Rewritten{*entries, true};
  } else if (value.into == "int" || value.into == "float64") {
    rewritten = NumberOf(value);
  } else if (value.into == "bool" && value.asPlain == "!!bool") {
    rewritten = Rewritten{value.text, true};
  }
  const bool quoted = value.tag == "!!str" &&
                      (value.asPlain == "!!int" || value.asPlain == "!!float" || value.asPlain == "!!bool");
  if (quoted && value.into != "[]string") text += ", written without quotes";
  std::string_view example = rewritten ? std::string_view(rewritten->text) : words->example;
  // The list of tracks says how it is written in its own words.
  if (words->field == "tracks") return Diagnostic::Note(value.span, text);
  const bool named = words->field != "pattern entry" && words->field != "track";
  text += ": `" + (named ? std::string(words->field) + ": " : std::string()) + platform::Escape(example) + "`";
  Diagnostic note = Diagnostic::Note(value.span, std::move(text));
  if (rewritten && rewritten->sure) note.fix = Fix{value.span, rewritten->text};
  return note;
}

}  // namespace vorlo::check
