// Fuzz target: any bytes as the content of a song file. Loading must end in
// a song or in one final error text; it must never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto song = vorlo::config::detail::DecodeSong({reinterpret_cast<const char*>(data), size});
  if (song.ok()) return 0;

  // No file is read, so every failure is a decoding fault.
  const std::string& text = song.error().text;
  if (!text.starts_with("yaml: ")) std::abort();
  // Collected faults keep at most kMaxFaultLines lines; one more counts the rest.
  if (text.starts_with(kCollected) && FaultLines(text) > kMaxFaultLines) std::abort();
  return 0;
}
