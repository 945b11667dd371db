#pragma once

#include <string>
#include <string_view>

#include "lib/platform/error.h"

namespace vorlo::platform {

// The lower-case reason text for an operating-system error number, or
// "errno N" for a number without one.
std::string ErrnoText(int code);

// "op path: reason", with the path exactly as the program passed it.
Error FileError(std::string_view op, std::string_view path, int code);

// True when the error is a failed lookup of a path that does not exist.
bool IsNotExist(const Error& error);

}  // namespace vorlo::platform
