/*
 * Turns operating-system error numbers into fixed wording and builds file errors from it.
 */
#include "lib/platform/file_error.h"

#include <cerrno>

namespace vorlo::platform {

std::string ErrnoText(int code) {
  switch (code) {
    case EPERM: return "operation not permitted";
    case ENOENT: return "no such file or directory";
    case EIO: return "input/output error";
    case EACCES: return "permission denied";
    case EEXIST: return "file exists";
    case ENOTDIR: return "not a directory";
    case EISDIR: return "is a directory";
    case EFBIG: return "file too large";
    case ENOSPC: return "no space left on device";
    case EROFS: return "read-only file system";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "file name too long";
    case EDQUOT: return "disc quota exceeded";
    // Writing a report to a stream, rather than a file, can also meet these.
    case EBADF: return "bad file descriptor";
    case EPIPE: return "broken pipe";
    // Numbers not listed still give a distinct text, so a failure keeps its cause.
    default: return "errno " + std::to_string(code);
  }
}

// For "open", "a.yaml" and ENOENT the text is "open a.yaml: no such file or directory"; the number
// and the operation are also kept apart, so callers need not parse it.
Error FileError(std::string_view op, std::string_view path, int code) {
  std::string text;
  // The 32 is only an allowance for the reason; a longer one makes the string grow.
  text.reserve(op.size() + path.size() + 32);
  text.append(op).append(" ").append(path).append(": ").append(ErrnoText(code));
  return Error{std::move(text), code, std::string(op)};
}

// Goes by the number, not the wording; ENOTDIR does not count.
bool IsNotExist(const Error& error) { return error.code == ENOENT; }

}  // namespace vorlo::platform
