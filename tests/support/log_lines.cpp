/*
 * Splits captured log text into lines and parts the fixed-width date and time from the message.
 * The functions that read a log share one splitter and one shape check, so they agree on which
 * lines are stamped. The current time is written in the same form, without the trailing space, and
 * so compares directly with the extracted times.
 */
#include "tests/support/log_lines.h"

#include <algorithm>
#include <ctime>
#include <sstream>
#include <string_view>

namespace vorlo::testing {
namespace {

// The shape of the "YYYY/MM/DD hh:mm:ss " prefix: '9' stands for a digit.
constexpr std::string_view kStampShape = "9999/99/99 99:99:99 ";

// Whether `line` begins with a date and time in the log's form.
bool HasStamp(std::string_view line) {
  if (line.size() < kStampShape.size()) return false;
  for (size_t i = 0; i < kStampShape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kStampShape[i] == '9' ? !digit : line[i] != kStampShape[i]) return false;
  }
  return true;
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  // A newline at the end of the log adds no empty last line, but blank lines in between are kept,
  // so positions match the log.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> LogLines(const std::string& log, const std::vector<size_t>& prefixless) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(log)) {
    // Each input line adds exactly one output line, so lines.size() is the 0-based number of the
    // current one: with prefixless {1}, only the second line may lack a stamp.
    const bool mayLack = std::find(prefixless.begin(), prefixless.end(), lines.size()) != prefixless.end();
    if (HasStamp(line)) {
      lines.push_back(line.substr(kStampShape.size()));
    } else {
      lines.push_back(mayLack ? line : "!! " + line);
    }
  }
  return lines;
}

std::string LastLine(const std::string& log) {
  const std::vector<std::string> lines = Lines(log);
  if (lines.empty()) return "";
  const std::string& last = lines.back();
  return HasStamp(last) ? last.substr(kStampShape.size()) : last;
}

std::vector<std::string> EntryTimes(const std::string& log) {
  std::vector<std::string> times;
  for (const std::string& line : Lines(log)) {
    // The shape is 20 characters long with its final space; one less leaves the 19 of the date and
    // time.
    if (HasStamp(line)) times.push_back(line.substr(0, kStampShape.size() - 1));
  }
  return times;
}

std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

}  // namespace vorlo::testing
