// Fuzz target: any bytes as the content of a song file. Loading must end in
// a song or in one final error text; it must never crash, hang or leak.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/config/song_decoder.h"

namespace {

constexpr std::string_view kCollected = "yaml: unmarshal errors:\n";
constexpr long kMaxFaultLines = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto song = vorlo::config::detail::DecodeSong({reinterpret_cast<const char*>(data), size});
  if (song.ok()) return 0;

  // No file is read, so every failure is a decoding fault.
  const std::string& text = song.error().text;
  if (!text.starts_with("yaml: ")) std::abort();
  // Collected faults keep at most kMaxFaultLines lines, plus one that counts the rest.
  if (text.starts_with(kCollected) &&
      std::count(text.begin(), text.end(), '\n') > kMaxFaultLines + 1) {
    std::abort();
  }
  return 0;
}
