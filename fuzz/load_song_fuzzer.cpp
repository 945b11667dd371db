// Fuzz target: any bytes as the content of a song file. Loading must end in
// a song or in one final error text; it must never crash, hang or leak. The
// marked decoding that vorlo-check uses must agree with it: the same song
// with a mark for each track and entry, or the same failure; with the
// song's text escaped, its faults hold no control character. The checker's
// JSON report of the file must parse.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lib/check/json_report.h"
#include "lib/check/song_check.h"
#include "lib/config/decoding/song_decoder.h"

namespace {

constexpr std::string_view kCollected = "yaml: unmarshal errors:\n";
constexpr size_t kMaxFaultLines = 1000;

// Fault lines are the lines that read "  line N: ". A value shown in one may
// hold line breaks of its own, but never that much of a line after them: it
// is shown whole only up to 10 bytes.
size_t FaultLines(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find("\n  line "); at != std::string_view::npos;
       at = text.find("\n  line ", at + 1)) {
    size_t digit = at + 8;
    while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9') ++digit;
    if (digit > at + 8 && text.substr(digit).starts_with(": ")) ++count;
  }
  return count;
}

bool HoldsAControlCharacter(const std::optional<vorlo::config::LoadFailure>& failure) {
  if (!failure) return false;
  for (const vorlo::config::LoadFault& fault : failure->faults) {
    for (const char c : vorlo::config::FaultText(fault, vorlo::config::SongText::Escaped)) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
  }
  return false;
}

void CheckMarks(const vorlo::schema::Song& song, const vorlo::config::SongMarks& marks) {
  if (marks.tracks.size() != song.Tracks.size()) std::abort();
  for (size_t i = 0; i < song.Tracks.size(); ++i) {
    if (marks.tracks[i].pattern.size() != song.Tracks[i].Pattern.size()) std::abort();
  }
}

// The checker reads files: the bytes go through a path as they would.
void CheckJsonParses(const vorlo::check::SongReport& check) {
  const auto parsed = nlohmann::json::parse(vorlo::check::JsonReportOf("song.yaml", check), nullptr, false);
  if (parsed.is_discarded() || !parsed["files"].is_array() || parsed["files"].size() != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto song = vorlo::config::detail::DecodeSong(bytes);
  vorlo::check::SongReport check;
  check.loaded = vorlo::config::detail::DecodeMarkedSong(bytes);
  const vorlo::config::MarkedSong& marked = check.loaded;
  if (HoldsAControlCharacter(marked.failure)) std::abort();
  if (song.ok() != marked.song.has_value()) std::abort();
  check.diagnostics = vorlo::check::DiagnosticsOf(check.loaded);
  CheckJsonParses(check);
  if (song.ok()) {
    if (marked.song->Tracks.size() != song.value().Tracks.size()) std::abort();
    CheckMarks(*marked.song, marked.marks);
    return 0;
  }
  const std::string text = vorlo::config::LoadErrorText(song.error());
  if (vorlo::config::LoadErrorText(*marked.failure) != text) std::abort();
  // Reading past the faults keeps marks that fit what it read.
  if (marked.pastFaults) CheckMarks(*marked.pastFaults, marked.marks);

  // No file is read, so every failure is a decoding fault.
  if (!text.starts_with("yaml: ")) std::abort();
  // Collected faults keep at most kMaxFaultLines lines; one more counts the rest.
  if (text.starts_with(kCollected) && FaultLines(text) > kMaxFaultLines) std::abort();
  return 0;
}
