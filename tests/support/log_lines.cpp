#include "tests/support/log_lines.h"

#include <algorithm>
#include <ctime>
#include <regex>
#include <sstream>

namespace vorlo::testing {
namespace {

const std::regex& Prefix() {
  static const std::regex prefix(R"(^(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}) )");
  return prefix;
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> LogLines(const std::string& log, const std::vector<size_t>& prefixless) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(log)) {
    const bool mayLack = std::find(prefixless.begin(), prefixless.end(), lines.size()) != prefixless.end();
    std::smatch match;
    if (std::regex_search(line, match, Prefix())) {
      lines.push_back(line.substr(static_cast<size_t>(match.length(0))));
    } else {
      lines.push_back(mayLack ? line : "!! " + line);
    }
  }
  return lines;
}

std::string LastLine(const std::string& log) {
  const std::vector<std::string> lines = Lines(log);
  if (lines.empty()) return "";
  std::smatch match;
  const std::string& last = lines.back();
  return std::regex_search(last, match, Prefix()) ? last.substr(static_cast<size_t>(match.length(0))) : last;
}

std::vector<std::string> EntryTimes(const std::string& log) {
  std::vector<std::string> times;
  for (const std::string& line : Lines(log)) {
    std::smatch match;
    if (std::regex_search(line, match, Prefix())) times.push_back(match[1]);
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
