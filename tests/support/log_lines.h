#pragma once

#include <string>
#include <vector>

namespace vorlo::testing {

// The log entries' lines with the "YYYY/MM/DD hh:mm:ss " prefix removed.
// A line without a valid prefix is kept whole and marked with "!! " in front,
// so a comparison shows it; `prefixless` lists the 0-based line numbers that
// are allowed to lack it (later lines of a multi-line entry).
std::vector<std::string> LogLines(const std::string& log, const std::vector<size_t>& prefixless = {});

// The log's last line, without its date and time if it has them (a later
// line of a multi-line entry has none); after a failure, the fatal entry.
std::string LastLine(const std::string& log);

// The "YYYY/MM/DD hh:mm:ss" prefixes of the log's lines, in order; lines
// without one are left out.
std::vector<std::string> EntryTimes(const std::string& log);

// The local date and time now, in the log's form.
std::string LocalTimeNow();

}  // namespace vorlo::testing
