/*
 * Prepares text for fault messages, either copied unchanged or escaped by the platform layer.
 */
#include "lib/config/shown_text.h"

#include "lib/platform/format.h"

namespace vorlo::config {

std::string Shown(std::string_view text, SongText shown) {
  return shown == SongText::Escaped ? platform::Escape(text) : std::string(text);
}

}  // namespace vorlo::config
