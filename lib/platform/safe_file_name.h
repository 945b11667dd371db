#pragma once

#include <string>
#include <string_view>

namespace vorlo::platform {

// The song's name made safe as a file name, one character for each code
// point: letters (L), numbers (N), space, "-" and "_" stay; everything else,
// an invalid UTF-8 byte included, becomes "-".
std::string SafeFileName(std::string_view name);

}  // namespace vorlo::platform
