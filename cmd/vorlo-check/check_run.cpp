#include "cmd/vorlo-check/check_run.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <ostream>

#include "lib/check/json_report.h"
#include "lib/check/song_check.h"
#include "lib/platform/descriptor_output.h"
#include "lib/platform/error.h"
#include "lib/platform/flag_set.h"
#include "lib/platform/format.h"

namespace vorlo::check {
namespace {

// The options part comes from `flags`, so the flags must be added before this is called.
std::string Usage(const std::string& program, const platform::FlagSet& flags) {
  return "Usage: " + program + " [-strict] [-format=text|json] FILE...\n"
         "Checks song files as vorlo reads them, without rendering, and prints one\n"
         "diagnostic a line: FILE:LINE: error: TEXT or FILE:LINE: warning: TEXT; a\n"
         "note, FILE:LINE: note: TEXT, tells under an error how to write the value.\n"
         "Errors are what vorlo would refuse; warnings are what it would play other\n"
         "than the song reads (a misspelt key, an unknown instrument, a note it\n"
         "cannot read). With -format=json it prints one JSON document instead: each\n"
         "file's diagnostics and the song as vorlo would render it. Exit status: 0\n"
         "without errors, 1 with errors or when the report cannot be written, 2 for\n"
         "a bad command line.\n"
         "Options:\n" +
         flags.Defaults();
}

// `status` once what went to `out` is written; 1, with the reason on `err`,
// when it cannot be.
int Written(std::ostream& out, std::ostream& err, const std::string& program, int status) {
  // The flush returns the stream itself, so a write that failed earlier counts here too, not just
  // the flush.
  if (out.flush()) return status;
  err << program << ": cannot write the report: " << platform::WriteFailure(out) << '\n';
  return 1;
}

bool HasErrors(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

// Where a song was first seen to write its WAV file.
struct Writer {
  std::string path;
  // 0 when there is no line to name; the warning then gives the path alone.
  uint32_t line;
};

struct Options {
  bool strict;
  bool json;
};

// Songs given together are often rendered together, into one directory: a
// later one that writes the same file replaces the earlier one's. The
// warning takes its place by line among the song's warnings.
void WarnOfSameFile(SongReport& report, std::map<std::string, Writer>& writers, const std::string& path) {
  if (!report.outputFile) return;
  const auto [first, isNew] = writers.try_emplace(*report.outputFile, Writer{path, report.namePlace.line});
  if (isNew) return;
  const Writer& other = first->second;
  std::string text = "writes the same file as " + platform::Escape(other.path);
  if (other.line != 0) {
    text += ':';
    text += std::to_string(other.line);
  }
  text += " (" + *report.outputFile + ")";
  Diagnostic warning = Diagnostic::Warning(report.namePlace, std::move(text));
  std::vector<Diagnostic>& diagnostics = report.diagnostics;
  const auto later = std::find_if(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) {
    return d.line() > warning.line();
  });
  diagnostics.insert(later, std::move(warning));
}

void WriteText(std::ostream& out, const std::string& path, const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics) {
    out << FormatDiagnostic(path, diagnostic) << '\n';
    for (const Diagnostic& note : diagnostic.notes) out << FormatDiagnostic(path, note) << '\n';
  }
}

// Checks the files in turn and reports each as soon as it is checked, so
// the report of one file at most is held. Returns whether a file fails.
// Once a write fails the report is lost, so the files left are not checked.
bool CheckFiles(const std::vector<std::string>& paths, const Options& options, std::ostream& out) {
  bool failed = false;
  std::map<std::string, Writer> writers;
  std::optional<JsonReport> json;
  if (options.json) json.emplace(out);
  for (const std::string& path : paths) {
    SongReport report = CheckSong(path, options.json ? config::MarkDetail::Spans : config::MarkDetail::Lines);
    WarnOfSameFile(report, writers, path);
    failed = failed || (options.strict ? !report.diagnostics.empty() : HasErrors(report.diagnostics));
    if (json) {
      json->Add(path, report);
    } else {
      WriteText(out, path, report.diagnostics);
    }
    if (!out) break;
  }
  if (json) json->End();
  return failed;
}

// RunCheck on buffered streams.
int Check(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  const std::string program = argv.empty() ? "vorlo-check" : argv[0];
  platform::FlagSet flags(program);
  flags.AddBool("help", false, "Show help message");
  flags.AddBool("strict", false, "Fail on warnings too");
  flags.AddText("format", "text", "Output format: text (one diagnostic a line) or json");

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
  const std::string& format = flags.Text("format");
  if (format != "text" && format != "json") {
    err << "invalid value " << platform::Quote(format) << " for -format: text or json\n" << Usage(program, flags);
    return 2;
  }
  if (flags.Args().empty()) {
    err << "no song file named\n" << Usage(program, flags);
    return 2;
  }

  const bool failed = CheckFiles(flags.Args(), {flags.Bool("strict"), format == "json"}, out);
  return Written(out, err, program, failed ? 1 : 0);
}

}  // namespace

int RunCheck(const std::vector<std::string>& argv, platform::OutputStream out, platform::OutputStream err) {
  platform::DescriptorOutput report(out.fd);
  platform::DescriptorOutput words(err.fd);
  std::ostream reportStream(&report);
  std::ostream wordStream(&words);
  int status = 1;
  try {
    status = Check(argv, reportStream, wordStream);
  } catch (const std::bad_alloc&) {
    // A song's own check turns this into its error; what is left (the
    // command line, the report around the songs' checks) ends here, the
    // report cut short.
    reportStream.flush();
    wordStream << (argv.empty() ? std::string_view("vorlo-check") : std::string_view(argv[0])) << ": "
               << kNotEnoughMemory << '\n';
  }
  wordStream.flush();
  return status;
}

}  // namespace vorlo::check
