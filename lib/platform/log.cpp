#include "lib/platform/log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace vorlo::platform {
namespace {

std::mutex logMutex;
std::atomic<int> errorFd{STDERR_FILENO};

std::string TimestampPrefix() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

}  // namespace

LogTo::LogTo(const ErrorStream& stream) : previous_(errorFd.exchange(stream.fd)) {}

LogTo::~LogTo() { errorFd.store(previous_); }

void WriteToStandardError(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(errorFd.load(), text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere left to report a failing log
    text.remove_prefix(static_cast<size_t>(written));
  }
}

void Log(std::string_view message) {
  std::lock_guard lock(logMutex);
  std::string entry = TimestampPrefix();
  entry.append(message);
  if (message.empty() || message.back() != '\n') entry += '\n';
  WriteToStandardError(entry);
}

}  // namespace vorlo::platform
