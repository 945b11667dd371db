#include "cmd/vorlo-check/check_run.h"

#include <new>

#include "cmd/vorlo-check/song_check.h"
#include "lib/platform/flag_set.h"

namespace vorlo::check {
namespace {

std::string Usage(const std::string& program, const platform::FlagSet& flags) {
  return "Usage: " + program + " [-strict] FILE...\n"
         "Checks song files as vorlo reads them, without rendering, and prints one\n"
         "diagnostic a line: FILE:LINE: error: TEXT or FILE:LINE: warning: TEXT.\n"
         "Errors are what vorlo would refuse; warnings are what it would play other\n"
         "than the song reads (a misspelt key, an unknown instrument, a note it\n"
         "cannot read). Exit status: 0 without errors, 1 with errors, 2 for a bad\n"
         "command line.\n"
         "Options:\n" +
         flags.Defaults();
}

// The file's diagnostics; running out of memory is an error of its own.
std::vector<Diagnostic> CheckWithinMemory(const std::string& path) {
  try {
    return CheckSong(path);
  } catch (const std::bad_alloc&) {
    return {{Diagnostic::Severity::Error, 0, "not enough memory"}};
  }
}

}  // namespace

int RunCheck(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  const std::string program = argv.empty() ? "vorlo-check" : argv[0];
  platform::FlagSet flags(program);
  flags.AddBool("help", false, "Show help message");
  flags.AddBool("strict", false, "Fail on warnings too");

  const std::vector<std::string> args(argv.empty() ? argv.begin() : argv.begin() + 1, argv.end());
  const platform::ParseOutcome outcome = flags.Parse(args);
  if (outcome.kind == platform::ParseOutcome::Kind::kError) {
    err << outcome.message << "\n" << Usage(program, flags);
    return 2;
  }
  if (outcome.kind == platform::ParseOutcome::Kind::kHelp || flags.Bool("help")) {
    out << Usage(program, flags);
    return 0;
  }
  if (flags.Args().empty()) {
    err << "no song file named\n" << Usage(program, flags);
    return 2;
  }

  const bool strict = flags.Bool("strict");
  bool failed = false;
  for (const std::string& path : flags.Args()) {
    for (const Diagnostic& diagnostic : CheckWithinMemory(path)) {
      out << FormatDiagnostic(path, diagnostic) << '\n';
      failed = failed || strict || diagnostic.severity == Diagnostic::Severity::Error;
    }
  }
  out.flush();
  return failed ? 1 : 0;
}

}  // namespace vorlo::check
