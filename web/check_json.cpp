// The checker for the playground page: the same JSON report that
// `vorlo-check -format=json` prints, for one song file in the module's file
// system.

#include <new>
#include <string>

#include "lib/check/json_report.h"
#include "lib/check/song_check.h"
#include "lib/platform/error.h"

// The report of the song file at `path`, valid until the next call. A report
// too large for the module's memory gives way to one that says so.
extern "C" const char* vorlo_check_json(const char* path) {
  using namespace vorlo::check;
  static std::string json;
  json.clear();
  json.shrink_to_fit();
  try {
    json = JsonReportOf(path, CheckSong(path, vorlo::config::MarkDetail::Spans));
  } catch (const std::bad_alloc&) {
    SongReport outOfMemory;
    outOfMemory.diagnostics = {Diagnostic::Error({}, std::string(vorlo::kNotEnoughMemory))};
    json = JsonReportOf(path, outOfMemory);
  }
  return json.c_str();
}
