// Fuzz target: any bytes as the content of a song file. Loading must end in
// a song or in one final error text; it must never crash, hang or leak. The
// marked decoding that vorlo-check uses must agree with it: the same song
// with a mark for each track and entry, or the same faults; and with the
// song's text escaped, those faults hold no control character.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/song_decoder.h"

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

// The error text the faults of a marked decoding make.
std::string ErrorText(const std::vector<vorlo::config::LoadFault>& faults, bool collected) {
  std::string text = collected ? std::string(kCollected.substr(0, kCollected.size() - 1)) : "yaml:";
  for (const vorlo::config::LoadFault& fault : faults) {
    text += collected ? "\n  " : " ";
    if (fault.line != 0) text += "line " + std::to_string(fault.line) + ": ";
    text += fault.problem;
  }
  return text;
}

bool HoldsAControlCharacter(const std::vector<vorlo::config::LoadFault>& faults) {
  for (const vorlo::config::LoadFault& fault : faults) {
    for (const char c : fault.problem) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto song = vorlo::config::detail::DecodeSong(bytes);
  const vorlo::config::MarkedSong marked =
      vorlo::config::detail::DecodeMarkedSong(bytes, vorlo::config::SongText::AsWritten);
  if (HoldsAControlCharacter(
          vorlo::config::detail::DecodeMarkedSong(bytes, vorlo::config::SongText::Escaped).faults)) {
    std::abort();
  }
  if (song.ok() != marked.song.has_value()) std::abort();
  if (song.ok()) {
    if (marked.song->Tracks.size() != song.value().Tracks.size()) std::abort();
    CheckMarks(*marked.song, marked.marks);
    return 0;
  }
  if (ErrorText(marked.faults, song.error().text.starts_with(kCollected)) != song.error().text) std::abort();

  // No file is read, so every failure is a decoding fault.
  const std::string& text = song.error().text;
  if (!text.starts_with("yaml: ")) std::abort();
  // Collected faults keep at most kMaxFaultLines lines; one more counts the rest.
  if (text.starts_with(kCollected) && FaultLines(text) > kMaxFaultLines) std::abort();
  return 0;
}
