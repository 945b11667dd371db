#pragma once

#include <string_view>

namespace vorlo::platform {

// Writes one diagnostic entry to standard error: the local date and time
// ("2024/03/07 09:05:02 "), then the message, then a line break unless the
// message already ends with one. Each entry is one write under a lock, so
// entries from different threads never interleave.
void Log(std::string_view message);

// Writes `text` to standard error as it is, with no date, time or line
// break added (the option parser's messages and the usage text).
void WriteToStandardError(std::string_view text);

// Log(message), then end the process at once with exit status 1.
[[noreturn]] void Fatal(std::string_view message);

}  // namespace vorlo::platform
