// vorlo-check: tells what vorlo would refuse in song files, and what it would
// play otherwise than the files read.

#include <string>
#include <vector>

#include "cmd/vorlo-check/check_run.h"
#include "lib/platform/standard_streams.h"

int main(int argc, char** argv) {
  // A report that cannot be written ends the check with status 1 and a word
  // on standard error, never by a signal.
  vorlo::platform::ReportFailedWritesAsErrors();
  vorlo::platform::HoldStandardStreams();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return vorlo::check::RunCheck(args, vorlo::platform::kStandardOutput, vorlo::platform::kStandardError);
}
