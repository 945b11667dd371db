#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lib/config/decoding/song_decoder.h"

namespace vorlo::config::detail {

// The song a document decodes to; fails the test when it does not decode.
inline schema::Song MustDecode(std::string_view yaml) {
  auto song = DecodeSong(yaml);
  EXPECT_TRUE(song.ok()) << LoadErrorText(song.error());
  return song.ok() ? song.value() : schema::Song{};
}

// The error text a document gives, or "(no error)".
inline std::string ErrorOf(std::string_view yaml) {
  auto song = DecodeSong(yaml);
  return song.ok() ? "(no error)" : LoadErrorText(song.error());
}

}  // namespace vorlo::config::detail
