// vorlo-check: tells what vorlo would refuse in song files, and what it would
// play otherwise than the files read.

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "cmd/vorlo-check/check_run.h"
#include "lib/platform/descriptor_output.h"
#include "lib/platform/standard_streams.h"

int main(int argc, char** argv) {
  // A report that cannot be written ends the check with status 1 and a word
  // on standard error, never by a signal.
  vorlo::platform::ReportFailedWritesAsErrors();
  vorlo::platform::HoldStandardStreams();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  std::ios::sync_with_stdio(false);
  vorlo::platform::DescriptorOutput report(STDOUT_FILENO);
  std::ostream out(&report);
  return vorlo::check::RunCheck(args, out, std::cerr);
}
