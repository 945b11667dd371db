#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "lib/check/json_writer.h"
#include "lib/check/song_check.h"

namespace vorlo::check {

// The JSON document of `vorlo-check --format=json`, written to a stream as
// each file is checked: for each file, its diagnostics and, when it loads,
// the song as vorlo renders it. Its shape is given in docs/checking-songs.md.
class JsonReport {
 public:
  // Begins the document.
  explicit JsonReport(std::ostream& out);

  void Add(std::string_view path, const SongReport& check);

  // Ends the document, with a line break.
  void End();

 private:
  JsonWriter json_;
};

// The whole document of one file's report.
std::string JsonReportOf(std::string_view path, const SongReport& check);

}  // namespace vorlo::check
