#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlo::config {

// How a fault text shows the song's own text in it (a value, a tag, the
// file's path): as written, which is how vorlo's log shows it, or escaped as
// a quoted text is (backslash escapes for quotation marks, backslashes and
// non-printable characters), for reports whose readers take a line break or a
// terminal's control sequence at its word.
enum class SongText : uint8_t { AsWritten, Escaped };

std::string Shown(std::string_view text, SongText shown);

}  // namespace vorlo::config
