/*
 * Turns a loaded or failed song handle into the checker's findings, as a list handle or as one
 * JSON text. Both entry points go through CheckedAgain on each call, because the handle keeps the
 * song's text or its read error but no marks. For the list, nested diagnostics are flattened, cut
 * to errors unless warnings are asked for, and only then formatted, so both vectors share one
 * index. The result is handed over as the last step, so an exception caught by Guarded leaves the
 * caller's pointer NULL.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "include/vorlo/vorlo.h"
#include "lib/api/call_scope.h"
#include "lib/api/handles.h"
#include "lib/check/json_report.h"
#include "lib/check/song_check.h"
#include "lib/config/load_song.h"

using vorlo::check::Diagnostic;

namespace {

// The diagnostics in one list, each followed by its notes, as vorlo-check
// prints them.
std::vector<Diagnostic> Flattened(std::vector<Diagnostic> nested) {
  std::vector<Diagnostic> flat;
  for (Diagnostic& diagnostic : nested) {
    // Taken out before the parent moves, or they would travel along inside it and the loop below
    // would find none.
    std::vector<Diagnostic> notes = std::move(diagnostic.notes);
    flat.push_back(std::move(diagnostic));
    for (Diagnostic& note : notes) flat.push_back(std::move(note));
  }
  return flat;
}

// The errors alone, each with the notes that follow it.
std::vector<Diagnostic> ErrorsAndTheirNotes(std::vector<Diagnostic> all) {
  std::vector<Diagnostic> kept;
  // A note takes the fate of the last diagnostic that is not a note: error, note, warning, note
  // gives error, note.
  bool afterError = false;
  for (Diagnostic& diagnostic : all) {
    if (diagnostic.severity != Diagnostic::Severity::Note) {
      afterError = diagnostic.severity == Diagnostic::Severity::Error;
    }
    if (afterError) kept.push_back(std::move(diagnostic));
  }
  return kept;
}

// The song read again as vorlo-check reads it, with its marks; its
// diagnostics escape the song's text.
vorlo::config::MarkedSong CheckedAgain(const vorlo_song& song) {
  return song.unread ? vorlo::config::UnreadSong(*song.unread, song.name)
                     : vorlo::config::LoadMarkedSongText(song.text);
}

vorlo_severity SeverityOf(Diagnostic::Severity severity) {
  switch (severity) {
    case Diagnostic::Severity::Error: return VORLO_SEVERITY_ERROR;
    case Diagnostic::Severity::Warning: return VORLO_SEVERITY_WARNING;
    case Diagnostic::Severity::Note: return VORLO_SEVERITY_NOTE;
  }
  return VORLO_SEVERITY_ERROR;
}

}  // namespace

extern "C" {

vorlo_status vorlo_song_diagnostics(const vorlo_song* song, unsigned flags, vorlo_diagnostics** list) {
  if (list == nullptr) return VORLO_ERROR_ARGUMENT;
  *list = nullptr;
  // Bits other than the warnings flag are refused: 0 and 1 pass, 2 and 3 do not.
  if (song == nullptr || (flags & ~VORLO_DIAGNOSTICS_WARNINGS) != 0) return VORLO_ERROR_ARGUMENT;
  return vorlo::api::Guarded(nullptr, [&] {
    auto made = std::make_unique<vorlo_diagnostics>();
    made->list = Flattened(vorlo::check::DiagnosticsOf(CheckedAgain(*song)));
    // Must come before the formatting, or the texts would no longer match the list by index.
    if ((flags & VORLO_DIAGNOSTICS_WARNINGS) == 0) made->list = ErrorsAndTheirNotes(std::move(made->list));
    made->formatted.reserve(made->list.size());
    for (const Diagnostic& diagnostic : made->list) {
      made->formatted.push_back(vorlo::check::FormatDiagnostic(song->name, diagnostic));
    }
    *list = made.release();
    return VORLO_OK;
  });
}

size_t vorlo_diagnostics_count(const vorlo_diagnostics* list) { return list != nullptr ? list->list.size() : 0; }

vorlo_status vorlo_diagnostics_get(const vorlo_diagnostics* list, size_t index, vorlo_diagnostic* diagnostic) {
  if (list == nullptr || diagnostic == nullptr || index >= list->list.size()) return VORLO_ERROR_ARGUMENT;
  // A reference, not a copy: the pointers given out below borrow the list's own strings and must
  // outlive this call.
  const Diagnostic& found = list->list[index];
  *diagnostic = vorlo_diagnostic{SeverityOf(found.severity),
                                 found.span.line,
                                 found.span.column,
                                 found.text.c_str(),
                                 found.fix ? found.fix->text.c_str() : nullptr,
                                 list->formatted[index].c_str()};
  return VORLO_OK;
}

void vorlo_diagnostics_free(vorlo_diagnostics* list) { delete list; }

vorlo_status vorlo_song_report_json(const vorlo_song* song, char** json) {
  if (json == nullptr) return VORLO_ERROR_ARGUMENT;
  *json = nullptr;
  if (song == nullptr) return VORLO_ERROR_ARGUMENT;
  return vorlo::api::Guarded(nullptr, [&] {
    const std::string report =
        vorlo::check::JsonReportOf(song->name, vorlo::check::ReportOf(CheckedAgain(*song)));
    // One byte more for the closing NUL, which c_str() supplies to the copy.
    auto copy = std::make_unique<char[]>(report.size() + 1);
    std::memcpy(copy.get(), report.c_str(), report.size() + 1);
    *json = copy.release();
    return VORLO_OK;
  });
}

// The array form matches the char[] that the report was copied into.
void vorlo_report_free(char* json) { delete[] json; }

}  // extern "C"
