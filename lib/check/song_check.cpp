#include "lib/check/song_check.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "lib/audio/generator.h"
#include "lib/audio/oscillator.h"
#include "lib/audio/pattern_steps.h"
#include "lib/audio/pitch.h"
#include "lib/audio/refusals.h"
#include "lib/check/plain_words.h"
#include "lib/check/suggestions.h"
#include "lib/check/syntax_hints.h"
#include "lib/config/load_song.h"
#include "lib/platform/format.h"
#include "lib/platform/safe_file_name.h"

namespace vorlo::check {
namespace {

using config::SongMarks;
using config::TrackMarks;
using platform::Quote;

constexpr std::string_view kRestHint = "; write \".\" for a rest";

using config::TextSpan;

// Where a diagnostic about a key's value points: the value, where it is on
// the key's line; else the key's line.
TextSpan PlaceOf(const config::KeyMark& mark) {
  return mark.value.line == mark.key.line ? mark.value : Diagnostic::AtLine(mark.key.line);
}

// The fix that writes `text` in place of `span`, where there is a text.
template <typename Text>
std::optional<Fix> FixOf(const TextSpan& span, const std::optional<Text>& text) {
  if (!text) return std::nullopt;
  return Fix{span, std::string(*text)};
}

std::string DidYouMean(std::string_view meant) { return "; did you mean " + Quote(meant) + "?"; }

// A text said of a line, such as a warning or the entry it is about.
struct LineAndText {
  uint32_t line;
  std::string_view text;

  bool operator==(const LineAndText&) const = default;
};

struct LineAndTextHash {
  size_t operator()(const LineAndText& key) const {
    return std::hash<std::string_view>{}(key.text) ^ (size_t{key.line} * 0x9E3779B97F4A7C15u);
  }
};

// Entries alike, folded as they are found: the same text on the same line
// (a flow list that repeats one wrong note) is kept once, with a count of
// the others, so millions of them cost no more than one.
class AlikeEntries {
 public:
  struct Group {
    std::string_view text;
    TextSpan span;  // of the first
    uint64_t more = 0;
  };

  void Add(const TextSpan& span, std::string_view text) {
    const auto [at, added] = index_.try_emplace({span.line, text}, groups_.size());
    if (added) {
      groups_.push_back({text, span});
    } else {
      ++groups_[at->second].more;
    }
  }
  // In the order of the first entry of each.
  const std::vector<Group>& groups() const { return groups_; }

 private:
  std::vector<Group> groups_;
  std::unordered_map<LineAndText, size_t, LineAndTextHash> index_;
};

std::string MoreLikeIt(uint64_t more) {
  if (more == 0) return {};
  return ", and " + std::to_string(more) + (more == 1 ? " more entry" : " more entries") + " like it";
}

class SongChecker {
 public:
  // `loaded` is false for what decoding read past load faults: its values
  // may be left out, so only its keys, instruments and notes are told of.
  SongChecker(const schema::Song& song, const SongMarks& marks, bool loaded)
      : song_(song), marks_(marks), loaded_(loaded), beats_(song.CalculateTotalLength()) {}

  std::vector<Diagnostic> Run() {
    const double samplesPerBeat = audio::SamplesPerBeat(song_.BPM, audio::SampleRate);
    bool refused = false;
    if (loaded_) {
      audio::FindRefusals(song_, samplesPerBeat, [&](const audio::Refusal& refusal) {
        Diagnostic& error = found_.emplace_back(Diagnostic::Error(RefusalPlace(refusal), refusal.text));
        if (refusal.subject == audio::Refusal::Subject::Tempo && marks_.bpm.key.line == 0) {
          error.notes.push_back(WhereTheKeyIsMissing("bpm", "120"));
          error.span = error.notes.back().span;
        }
        refused = true;
        return true;
      });
    }
    const size_t errors = found_.size();

    UnknownKeys(marks_.unknownKeys, "the song", songKeys_, trackKeys_, "a track");
    // A song that cannot render has no frames to speak of.
    const bool sounds = loaded_ && !refused && FramesOrWarn(samplesPerBeat);
    for (size_t i = 0; i < song_.Tracks.size(); ++i) {
      const TrackMarks& marks = i < marks_.tracks.size() ? marks_.tracks[i] : noMarks_;
      CheckTrack(song_.Tracks[i], marks, sounds);
    }

    // Warnings by line.
    std::vector<Diagnostic> sorted(std::make_move_iterator(found_.begin()),
                                   std::make_move_iterator(found_.end()));
    std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(errors), sorted.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line() < b.line(); });
    return sorted;
  }

 private:
  // A part reached through several aliases or merges is told of once: a
  // warning already given for its line is not kept again.
  // The warning kept, or null when it was given already.
  Diagnostic* Warn(const TextSpan& at, std::string text, std::optional<Fix> fix = std::nullopt) {
    if (warned_.contains({at.line, text})) return nullptr;
    Diagnostic& kept = found_.emplace_back(Diagnostic::Warning(at, std::move(text)));
    kept.fix = std::move(fix);
    warned_.insert({at.line, kept.text});
    return &kept;
  }

  TextSpan RefusalPlace(const audio::Refusal& refusal) const {
    const auto trackPlace = [&](config::KeyMark TrackMarks::*field) -> TextSpan {
      if (refusal.track >= marks_.tracks.size()) return {};
      const TrackMarks& track = marks_.tracks[refusal.track];
      return (track.*field).key.line != 0 ? PlaceOf(track.*field) : track.entry;
    };
    switch (refusal.subject) {
      case audio::Refusal::Subject::Length: return PlaceOf(marks_.length);
      case audio::Refusal::Subject::Tempo: return PlaceOf(marks_.bpm);
      case audio::Refusal::Subject::Pan: return trackPlace(&TrackMarks::pan);
      case audio::Refusal::Subject::Volume: return trackPlace(&TrackMarks::volume);
    }
    return {};
  }

  void UnknownKeys(const std::vector<config::UnknownKey>& keys, std::string_view where,
                   const std::vector<std::string_view>& own, const std::vector<std::string_view>& other,
                   std::string_view otherRecord) {
    for (const config::UnknownKey& key : keys) {
      std::string text = "unknown key " + Quote(key.text) + " in " + std::string(where) + " is ignored";
      const auto isIn = [](const std::vector<std::string_view>& keys, std::string_view k) {
        return std::find(keys.begin(), keys.end(), k) != keys.end();
      };
      std::optional<std::string_view> suggestion;
      if (isIn(other, key.text)) {
        text += "; it is a key of " + std::string(otherRecord);
      } else if ((suggestion = KeyForWord(key.text))) {
        text += "; did you mean " + Quote(*suggestion) +
                (isIn(own, *suggestion) ? "?" : " (a key of " + std::string(otherRecord) + ")?");
      } else if ((suggestion = NearMiss(key.text, own))) {
        text += DidYouMean(*suggestion);
      }
      Warn(key.span, std::move(text), FixOf(key.span, suggestion));
    }
  }

  // Whether the song has frames; warns when it has none.
  bool FramesOrWarn(double samplesPerBeat) {
    if (audio::FrameCount(beats_, samplesPerBeat) > 0) return true;
    const std::string text = "the song renders no frames (" + std::to_string(song_.Length) + " bars at " +
                             std::to_string(song_.BPM) + " BPM): its WAV file holds no sound";
    if (marks_.length.key.line != 0) {
      Warn(PlaceOf(marks_.length), text);
      return false;
    }
    Diagnostic note = WhereTheKeyIsMissing("length", "8");
    if (Diagnostic* warning = Warn(note.span, text)) warning->notes.push_back(std::move(note));
    return false;
  }

  // A note on a key the song leaves out, at the key it has written in its
  // place ("tempo" for "bpm"), with the fix that renames it; else at line 1.
  Diagnostic WhereTheKeyIsMissing(std::string_view key, std::string_view example) const {
    for (const config::UnknownKey& written : marks_.unknownKeys) {
      if (KeyForWord(written.text) != key && NearMiss(written.text, songKeys_) != key) continue;
      Diagnostic note = Diagnostic::Note(
          written.span, "vorlo reads " + std::string(key) + ", not " + platform::Escape(written.text) + ": `" +
                            std::string(key) + ": " + std::string(example) + "`");
      note.fix = Fix{written.span, std::string(key)};
      return note;
    }
    return Diagnostic::Note(Diagnostic::AtLine(1), "the song has no " + std::string(key) + ": write one, such as `" +
                                                       std::string(key) + ": " + std::string(example) + "`");
  }

  void CheckTrack(const schema::Track& track, const TrackMarks& marks, bool songSounds) {
    UnknownKeys(marks.unknownKeys, "a track", trackKeys_, songKeys_, "the song");

    if (audio::waveformNamed(track.Instrument) == audio::Waveform::none) {
      if (marks.instrument.key.line == 0) {
        Warn(marks.entry, "the track has no instrument: it is silent");
      } else if (loaded_ || !track.Instrument.empty()) {  // else a fault line tells of it
        std::string text = "instrument " + Quote(track.Instrument) +
                           " is not sine, square, saw or triangle: the track is silent";
        const auto meant = NearMiss(track.Instrument, audio::instrumentNames);
        if (meant) text += DidYouMean(*meant);
        Warn(PlaceOf(marks.instrument), std::move(text), FixOf(marks.instrument.value, meant));
      }
    }

    AlikeEntries unreadable;
    for (size_t beat = 0; beat < track.Pattern.size(); ++beat) {
      const std::string& entry = track.Pattern[beat];
      if (audio::isRest(entry) || audio::isReadableNote(entry)) continue;
      unreadable.Add(marks_.EntryAt(marks, beat), entry);
    }
    for (const AlikeEntries::Group& group : unreadable.groups()) {
      const std::string_view entry = group.text;
      std::string text = "pattern entry " + Quote(entry) + " is neither a rest nor a note: it plays " +
                         platform::FormatShortest(audio::noteToFreq(entry)) + " Hz" + MoreLikeIt(group.more);
      if (const std::optional<std::string> hint = EntryHint(entry)) text += "; " + *hint;
      std::optional<std::string> meant = NoteSuggestion(entry);
      if (meant) {
        text += DidYouMean(*meant);
      } else if (entry == "-") {
        text += kRestHint;
        meant = std::string(audio::kRest);
      }
      Warn(group.span, std::move(text), FixOf(group.span, meant));
    }
    AlikeEntries dropped;
    for (const config::DroppedEntry& entry : marks.dropped) {
      dropped.Add(entry.span, entry.bare ? "a bare \"-\" is not a rest" : "a null pattern entry is not a rest");
    }
    for (const AlikeEntries::Group& group : dropped.groups()) {
      Warn(group.span,
           std::string(group.text) + ": it is dropped and the notes after it move a beat earlier" +
               MoreLikeIt(group.more) + std::string(kRestHint));
    }

    if (!songSounds) return;
    if (track.Volume == 0) {
      const bool written = marks.volume.key.line != 0;
      Warn(written ? PlaceOf(marks.volume) : marks.entry,
           written ? "the track's volume is 0: its notes never sound" : "the track has no volume (0): its notes never sound");
    }
    const auto heard = static_cast<size_t>(audio::SoundingEntries(static_cast<int64_t>(track.Pattern.size()), beats_));
    if (std::any_of(track.Pattern.begin() + static_cast<std::ptrdiff_t>(heard), track.Pattern.end(),
                    [](const std::string& entry) { return !audio::isRest(entry); })) {
      Warn(marks_.EntryAt(marks, heard),
           "the pattern is longer than the song's " + std::to_string(heard) + " beats: its notes from beat " +
               std::to_string(heard + 1) + " on never sound");
    }
  }

  const schema::Song& song_;
  const SongMarks& marks_;
  const bool loaded_;
  const TrackMarks noMarks_;
  const std::vector<std::string_view> songKeys_ = config::SongKeys();
  const std::vector<std::string_view> trackKeys_ = config::TrackKeys();
  const int64_t beats_;
  // Refusals first, then warnings as they are found; a deque, so the texts
  // that warned_ views stay where they are.
  std::deque<Diagnostic> found_;
  std::unordered_set<LineAndText, LineAndTextHash> warned_;
};

// The load's faults, each type fault with a note on how to write its value
// where the fix is plain. The marks tell of type faults in the order of
// their lines.
std::vector<Diagnostic> LoadDiagnostics(const config::LoadFailure& failure, const SongMarks& marks) {
  std::vector<Diagnostic> faults;
  size_t wrong = 0;
  for (const config::LoadFault& fault : failure.faults) {
    Diagnostic& error = faults.emplace_back(
        Diagnostic::Error({fault.line, fault.column, 0, 0}, config::FaultText(fault, config::SongText::Escaped)));
    if (failure.kind != config::LoadFailure::Kind::Collected || fault.kind != config::LoadFault::Kind::WrongType ||
        wrong >= marks.wrongValues.size()) {
      continue;
    }
    const config::WrongValue& value = marks.wrongValues[wrong++];
    if (value.span.line != fault.line || value.span.column != fault.column) continue;
    error.span = value.span;
    if (auto note = HowToWrite(value)) error.notes.push_back(std::move(*note));
  }
  if (failure.reader && !faults.empty()) {
    if (auto hint = SyntaxHint(failure.faults.front(), *failure.reader)) faults.front().notes.push_back(std::move(*hint));
  }
  if (failure.hidden != 0) faults.push_back(Diagnostic::Error({}, config::HiddenFaultsText(failure.hidden)));
  return faults;
}

}  // namespace

std::vector<Diagnostic> DiagnosticsOf(const config::MarkedSong& loaded) {
  if (loaded.song) return SongChecker(*loaded.song, loaded.marks, true).Run();
  std::vector<Diagnostic> found = LoadDiagnostics(*loaded.failure, loaded.marks);
  if (loaded.pastFaults) {
    std::vector<Diagnostic> warnings = SongChecker(*loaded.pastFaults, loaded.marks, false).Run();
    found.insert(found.end(), std::make_move_iterator(warnings.begin()), std::make_move_iterator(warnings.end()));
  }
  return found;
}

SongReport ReportOf(config::MarkedSong loaded) {
  SongReport report;
  report.loaded = std::move(loaded);
  report.diagnostics = DiagnosticsOf(report.loaded);
  if (report.loaded.song && std::none_of(report.diagnostics.begin(), report.diagnostics.end(),
                                         [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; })) {
    report.outputFile = platform::SafeFileName(report.loaded.song->Name) + ".wav";
    report.namePlace = PlaceOf(report.loaded.marks.name);
  }
  return report;
}

SongReport CheckSong(const std::string& path, config::MarkDetail detail) {
  try {
    return ReportOf(config::LoadMarkedSong(path, detail));
  } catch (const std::bad_alloc&) {
    SongReport outOfMemory;
    outOfMemory.diagnostics = {Diagnostic::Error({}, std::string(kNotEnoughMemory))};
    return outOfMemory;
  }
}

}  // namespace vorlo::check
