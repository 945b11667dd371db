#include "cmd/vorlo-check/check_run.h"

#include <algorithm>
#include <map>
#include <new>

#include "cmd/vorlo-check/song_check.h"
#include "lib/platform/descriptor_output.h"
#include "lib/platform/flag_set.h"
#include "lib/platform/format.h"

namespace vorlo::check {
namespace {

std::string Usage(const std::string& program, const platform::FlagSet& flags) {
  return "Usage: " + program + " [-strict] FILE...\n"
         "Checks song files as vorlo reads them, without rendering, and prints one\n"
         "diagnostic a line: FILE:LINE: error: TEXT or FILE:LINE: warning: TEXT.\n"
         "Errors are what vorlo would refuse; warnings are what it would play other\n"
         "than the song reads (a misspelt key, an unknown instrument, a note it\n"
         "cannot read). Exit status: 0 without errors, 1 with errors or when the\n"
         "report cannot be written, 2 for a bad command line.\n"
         "Options:\n" +
         flags.Defaults();
}

// `status` once what went to `out` is written; 1, with the reason on `err`,
// when it cannot be.
int Written(std::ostream& out, std::ostream& err, const std::string& program, int status) {
  if (out.flush()) return status;
  err << program << ": cannot write the report: " << platform::WriteFailure(out) << '\n';
  return 1;
}

// The file's report; running out of memory is an error of its own.
SongReport CheckWithinMemory(const std::string& path) {
  try {
    return CheckSong(path);
  } catch (const std::bad_alloc&) {
    return {{{Diagnostic::Severity::Error, 0, "not enough memory"}}, std::nullopt, 0};
  }
}

// Where a song was first seen to write its WAV file.
struct Writer {
  std::string path;
  uint32_t line;
};

// Songs given together are often rendered together, into one directory: a
// later one that writes the same file replaces the earlier one's. The
// warning takes its place by line among the song's warnings.
void WarnOfSameFile(const SongReport& report, std::map<std::string, Writer>& writers,
                    std::vector<Diagnostic>& diagnostics, const std::string& path) {
  if (!report.outputFile) return;
  const auto [first, isNew] = writers.try_emplace(*report.outputFile, Writer{path, report.nameLine});
  if (isNew) return;
  const Writer& other = first->second;
  Diagnostic warning{Diagnostic::Severity::Warning, report.nameLine,
                     "writes the same file as " + platform::Escape(other.path) +
                         (other.line != 0 ? ":" + std::to_string(other.line) : "") + " (" + *report.outputFile + ")"};
  const auto later = std::find_if(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) {
    return d.line > warning.line;
  });
  diagnostics.insert(later, std::move(warning));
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
    return Written(out, err, program, 0);
  }
  if (flags.Args().empty()) {
    err << "no song file named\n" << Usage(program, flags);
    return 2;
  }

  const bool strict = flags.Bool("strict");
  bool failed = false;
  std::map<std::string, Writer> writers;
  // Once a write fails the report is lost, so the files left are not checked.
  for (const std::string& path : flags.Args()) {
    SongReport report = CheckWithinMemory(path);
    std::vector<Diagnostic> diagnostics = std::move(report.diagnostics);
    WarnOfSameFile(report, writers, diagnostics, path);
    for (const Diagnostic& diagnostic : diagnostics) {
      out << FormatDiagnostic(path, diagnostic) << '\n';
      failed = failed || strict || diagnostic.severity == Diagnostic::Severity::Error;
    }
    if (!out) break;
  }
  return Written(out, err, program, failed ? 1 : 0);
}

}  // namespace vorlo::check
