#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>

namespace vorlo::platform {

// A stream buffer that writes to a file descriptor it does not own, and
// keeps why a write failed: a full disc, a closed or broken pipe and a
// file-size limit each end every later write too, so a stream over it turns
// bad at the first write that did not land.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The error number of the write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Flush();

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_;
};

// Why writes to `stream` failed ("no space left on device", "broken pipe"):
// ErrnoText of the operating system's reason when it writes through a
// DescriptorOutput, else "write error".
std::string WriteFailure(const std::ostream& stream);

}  // namespace vorlo::platform
