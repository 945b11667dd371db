#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlo::config::detail {

// Decodes standard base64 with "=" padding. Line breaks (CR, LF) anywhere are
// ignored; any other stray character, missing padding or text after the
// padding makes it invalid.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace vorlo::config::detail
