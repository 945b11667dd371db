#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a failed load keeps of its faults, and the texts shown of them.

namespace vorlo::config {

// How a fault text shows the song's own text in it (a value, a tag, the
// file's path): as written, which is how vorlo's log shows it, or escaped as
// a quoted text is (backslash escapes for quotation marks, backslashes and
// non-printable characters), for reports whose readers take a line break or a
// terminal's control sequence at its word.
enum class SongText : uint8_t { AsWritten, Escaped };

std::string Shown(std::string_view text, SongText shown);

// One fault of a load that fails: its problem without the "yaml: " and
// "line N: " that LoadErrorText puts around it.
struct LoadFault {
  uint32_t line = 0;    // from 1, as the error text shows it; 0 when it shows none
  uint32_t column = 0;  // from 1, in characters; 0 when not known
  std::string problem;
};

// Why a load failed, kept as data until its text is shown.
struct LoadFailure {
  enum class Kind : uint8_t {
    Whole,      // a text of its own, shown as it is: a file operation's, or lack of memory
    Single,     // a syntax fault or a fault that stops the load: "yaml: " and the fault
    Collected,  // the fault lines of a decoding: "yaml: unmarshal errors:" and one line each
  };
  Kind kind = Kind::Single;
  std::vector<LoadFault> faults;  // exactly one unless the kind is Collected
  uint64_t hidden = 0;            // collected faults past those kept
  int code = 0;                   // the operating-system error number of a file operation

  static LoadFailure Whole(std::string text, int code = 0);
  static LoadFailure Single(LoadFault fault);
};

// The closing line of collected faults that counts those not kept.
std::string HiddenFaultsText(uint64_t hidden);

// The error text of a failed load, as vorlo shows it after "Failed to load
// song: ": the one place where a fault becomes text.
std::string LoadErrorText(const LoadFailure& failure);

}  // namespace vorlo::config
