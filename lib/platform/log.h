#pragma once

#include <string_view>

#include "lib/platform/standard_streams.h"

namespace vorlo::platform {

// Sends Log and WriteToStandardError to `stream` while the object lives,
// so that a run can be given a stream of its own (tests capture it so).
class LogTo {
 public:
  explicit LogTo(OutputStream stream);
  ~LogTo();
  LogTo(const LogTo&) = delete;
  LogTo& operator=(const LogTo&) = delete;

 private:
  int previous_;
};

// Receives each entry Log writes on the thread that set it, in place of the
// error stream: its text without the date and time and without the final
// line break. Called under no lock; it must not throw.
using LogReceiver = void (*)(void* context, std::string_view entry) noexcept;

// Sends the entries that Log writes on this thread to `receiver` while the
// object lives (a null receiver drops them), so that callers of the library
// on different threads each get their own entries and nothing is printed.
class LogToReceiver {
 public:
  LogToReceiver(LogReceiver receiver, void* context) noexcept;
  ~LogToReceiver();
  LogToReceiver(const LogToReceiver&) = delete;
  LogToReceiver& operator=(const LogToReceiver&) = delete;

 private:
  LogReceiver previousReceiver_;
  void* previousContext_;
  bool previouslyHeld_;
};

// Writes one diagnostic entry to the error stream (standard error unless a
// LogTo names another): the local date and time
// ("2024/03/07 09:05:02 "), then `message` and `detail`, then a line break
// unless the text already ends with one. Each entry is one write under a
// lock, so entries from different threads never interleave. Nothing is
// allocated, so an entry is written even when no memory is left (taking the
// text in two parts spares a failure's entry from being built); one that
// cannot be written (a closed pipe, a full disc) is dropped. Where a
// LogToReceiver holds the thread, the entry goes to it instead (an entry in
// two parts is joined, and dropped if that finds no memory).
void Log(std::string_view message, std::string_view detail = {}) noexcept;

// Writes `text` to the error stream as it is, with no date, time or line
// break added (the option parser's messages and the usage text). What cannot
// be written is dropped.
void WriteToStandardError(std::string_view text) noexcept;

}  // namespace vorlo::platform
