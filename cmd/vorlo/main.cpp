// vorlo: renders a song file into a 16-bit stereo WAV file.

#include <string>
#include <vector>

#include "cmd/vorlo/run.h"
#include "lib/platform/standard_streams.h"

int main(int argc, char** argv) {
  // A failed write of the WAV file is reported; one of the log is dropped.
  vorlo::platform::ReportFailedWritesAsErrors();
  vorlo::platform::HoldStandardStreams();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return vorlo::RunVorlo(args, vorlo::platform::kStandardOutput, vorlo::platform::kStandardError);
}
