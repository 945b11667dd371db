// The checker for the playground page: the same JSON report that
// `vorlo-check -format=json` prints, for one song file in the module's file
// system.

#include <string>

#include "lib/check/json_report.h"
#include "lib/check/song_check.h"

// The report of the song file at `path`, valid until the next call.
extern "C" const char* vorlo_check_json(const char* path) {
  static std::string json;
  vorlo::check::JsonReport report;
  report.Add(path, vorlo::check::CheckSong(path));
  json = report.Text();
  return json.c_str();
}
