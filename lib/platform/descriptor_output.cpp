/*
 * Collects stream output in a buffer and writes it to a descriptor when the buffer fills or the
 * stream is flushed. Destruction writes nothing, so flush before then.
 */
#include "lib/platform/descriptor_output.h"

#include <unistd.h>

#include <cerrno>

#include "lib/platform/file_error.h"

namespace vorlo::platform {

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Flush()) return traits_type::eof();
  // An eof argument asks for a flush alone; otherwise the emptied buffer now has room for the
  // character.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorOutput::sync() { return Flush() ? 0 : -1; }

bool DescriptorOutput::Flush() {
  if (error_ != 0) return false;
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = ::write(fd_, next, static_cast<size_t>(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in and the error stays non-zero.
      error_ = written < 0 ? errno : EIO;
      return false;
    }
    next += written;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

std::string WriteFailure(const std::ostream& stream) {
  const auto* output = dynamic_cast<const DescriptorOutput*>(stream.rdbuf());
  if (output == nullptr || output->error() == 0) return "write error";
  return ErrnoText(output->error());
}

}  // namespace vorlo::platform
