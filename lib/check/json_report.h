#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "lib/check/song_check.h"

namespace vorlo::check {

// The JSON document of `vorlo-check --format=json`: for each file checked,
// its diagnostics and, when it loads, the song as vorlo renders it. Its shape
// is given in docs/checking-songs.md.
class JsonReport {
 public:
  void Add(std::string_view path, const SongReport& check);

  // The whole document and a line break. Bytes that are not UTF-8 show as
  // U+FFFD.
  std::string Text() const;

 private:
  nlohmann::ordered_json files_ = nlohmann::ordered_json::array();
};

}  // namespace vorlo::check
