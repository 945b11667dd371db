/*
 * Gathers a log entry's date, two text parts and line break into one writev to a process-wide
 * descriptor, unless the calling thread holds a receiver, which then gets the text alone. The
 * descriptor is an atomic shared by the threads, while the receiver state is thread-local, so the
 * mutex guards just the descriptor path. The two scope classes save the target they replace and
 * put it back when destroyed, so nested objects must end in reverse order of their making.
 */
#include "lib/platform/log.h"

#include <pthread.h>
#include <sys/uio.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

namespace vorlo::platform {
namespace {

pthread_mutex_t logMutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<int> errorFd{STDERR_FILENO};

// The receiver of this thread's entries, where one is held.
thread_local bool receiverHeld = false;
thread_local LogReceiver receiver = nullptr;
thread_local void* receiverContext = nullptr;

void Receive(std::string_view message, std::string_view detail) noexcept {
  if (receiver == nullptr) return;
  const auto withoutBreak = [](std::string_view text) {
    return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
  };
  if (detail.empty()) return receiver(receiverContext, withoutBreak(message));
  try {
    // The break comes off the joined text: "a" and "b\n" give "ab", while a break that ends
    // `message` stays inside the entry.
    const std::string entry = std::string(message).append(detail);
    receiver(receiverContext, withoutBreak(entry));
  } catch (const std::bad_alloc&) {
  }
}

// "YYYY/MM/DD hh:mm:ss " into `buffer`; returns its length.
size_t FormatTimestamp(char (&buffer)[64]) noexcept {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int length =
      std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return length > 0 ? static_cast<size_t>(length) : 0;
}

// Writes the pieces in order with as few system calls as the stream allows,
// resuming after partial writes and interruptions; gives up on any failure.
void WritePieces(iovec* pieces, int count) noexcept {
  const int fd = errorFd.load();
  while (count > 0) {
    ssize_t written = ::writev(fd, pieces, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere left to report a failing log
    auto done = static_cast<size_t>(written);
    // With pieces of 20, 5, 0 and 1 bytes and 22 written, the first is passed, and the second
    // moves on by 2 with 3 left to write.
    while (count > 0 && done >= pieces->iov_len) {
      done -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + done;
      pieces->iov_len -= done;
    }
  }
}

iovec Piece(std::string_view text) noexcept {
  // writev just reads the bytes, but iov_base is a pointer to non-const.
  return iovec{const_cast<char*>(text.data()), text.size()};
}

}  // namespace

LogTo::LogTo(OutputStream stream) : previous_(errorFd.exchange(stream.fd)) {}

LogTo::~LogTo() { errorFd.store(previous_); }

LogToReceiver::LogToReceiver(LogReceiver receiverOfEntries, void* context) noexcept
    : previousReceiver_(receiver), previousContext_(receiverContext), previouslyHeld_(receiverHeld) {
  receiver = receiverOfEntries;
  receiverContext = context;
  receiverHeld = true;
}

LogToReceiver::~LogToReceiver() {
  receiver = previousReceiver_;
  receiverContext = previousContext_;
  receiverHeld = previouslyHeld_;
}

void WriteToStandardError(std::string_view text) noexcept {
  iovec piece = Piece(text);
  WritePieces(&piece, 1);
}

void Log(std::string_view message, std::string_view detail) noexcept {
  if (receiverHeld) return Receive(message, detail);
  char timestamp[64];
  const size_t timestampLength = FormatTimestamp(timestamp);
  // An empty detail leaves the ending to `message`; two empty parts still get a break.
  const std::string_view last = detail.empty() ? message : detail;
  const bool ended = !last.empty() && last.back() == '\n';
  iovec pieces[] = {Piece({timestamp, timestampLength}), Piece(message), Piece(detail),
                    Piece(ended ? "" : "\n")};
  // Held across the resumed writes too, so an entry written in parts stays whole.
  pthread_mutex_lock(&logMutex);
  WritePieces(pieces, 4);
  pthread_mutex_unlock(&logMutex);
}

}  // namespace vorlo::platform
