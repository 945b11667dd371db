#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a failed load keeps of its faults, and the texts shown of them.

namespace vorlo::config {

// How a fault text shows the song's own text in it (a value, a tag, the
// file's path): as written, which is how vorlo's log shows it, or escaped as
// a quoted text is (backslash escapes for quotation marks, backslashes and
// non-printable characters), for reports whose readers take a line break or a
// terminal's control sequence at its word.
enum class SongText : uint8_t { AsWritten, Escaped };

// One fault of a load that fails, as data: its kind, where it is, and the
// values its text is made of when it is shown (FaultText).
struct LoadFault {
  enum class Kind : uint8_t {
    Problem,          // a text of the program's own, `text`, shown as it is
    FileOperation,    // "OPERATION PATH: REASON" for a song file that could not be read
    WrongType,        // "cannot unmarshal TAG `VALUE` into TYPE"
    TagMismatch,      // "cannot decode TAG `VALUE` as a TYPE"
    RepeatedKey,      // "mapping key "VALUE" already defined at line FIRSTLINE"
    FieldAlreadySet,  // "field VALUE already set in type TYPE"
    SelfAlias,        // "anchor 'VALUE' value contains itself"
    UnknownAnchor,    // "unknown anchor 'VALUE' referenced"
  };

  Kind kind = Kind::Problem;
  uint32_t line = 0;    // from 1, as the error text shows it; 0 when it shows none
  uint32_t column = 0;  // from 1, in characters; 0 when not known
  // Problem: the whole text. Otherwise the song's own text that the fault
  // quotes: a value (WrongType: only as much as is shown), a key, an
  // anchor's name, the path of the song file.
  std::string text;
  std::string tag;   // WrongType: the value's kind tag; TagMismatch: that of its text
  std::string type;  // WrongType, FieldAlreadySet, TagMismatch: the type or tag it is not;
                     // FileOperation: the operation word
  bool cut = false;        // WrongType: the value goes on past what is shown
  uint32_t firstLine = 0;  // RepeatedKey: the line of the earlier key
  int code = 0;            // FileOperation: the operating-system error number

  static LoadFault Problem(std::string text, uint32_t line = 0, uint32_t column = 0);
  static LoadFault FileOperation(std::string operation, std::string path, int code);
  // A value of kind `tag` that a field of type `into` cannot take; a list's
  // or mapping's `value` is empty and shown not at all, a longer one only
  // in its first 7 bytes when it passes 10.
  static LoadFault WrongType(uint32_t line, uint32_t column, std::string_view tag, std::string_view value,
                             std::string_view into);
  static LoadFault TagMismatch(std::string_view kindTag, std::string_view value, std::string_view tag);
  static LoadFault RepeatedKey(uint32_t line, uint32_t column, std::string_view key, uint32_t firstLine);
  static LoadFault FieldAlreadySet(uint32_t line, uint32_t column, std::string_view key, std::string_view type);
  static LoadFault SelfAlias(std::string_view anchor);
  static LoadFault UnknownAnchor(std::string_view anchor);
};

// The problem of `fault` as shown, without the "yaml: " and "line N: "
// that LoadErrorText puts around it; the song's text in it shown as `shown`
// says.
std::string FaultText(const LoadFault& fault, SongText shown);

// What the YAML reader tells of a syntax fault beyond its problem, for tools
// that say where to look: the construct it was reading ("while scanning a
// quoted scalar") and where that begins, and where it found the fault, lines
// and columns from 1, with the byte it found there.
struct ReaderMarks {
  std::string context;
  uint32_t contextLine = 0;
  uint32_t contextColumn = 0;
  uint32_t problemLine = 0;
  uint32_t problemColumn = 0;
  char found = 0;  // 0 at the end of the input
};

// Why a load failed, kept as data until its text is shown.
struct LoadFailure {
  enum class Kind : uint8_t {
    Whole,      // a text of its own, shown as it is: a file operation's, or lack of memory
    Single,     // a syntax fault or a fault that stops the load: "yaml: " and the fault
    Collected,  // the fault lines of a decoding: "yaml: unmarshal errors:" and one line each
  };
  Kind kind = Kind::Single;
  std::vector<LoadFault> faults;  // exactly one unless the kind is Collected
  uint64_t hidden = 0;            // collected faults past those kept
  std::optional<ReaderMarks> reader;  // of a syntax fault

  static LoadFailure Whole(LoadFault fault);
  static LoadFailure Single(LoadFault fault);
};

// The closing line of collected faults that counts those not kept.
std::string HiddenFaultsText(uint64_t hidden);

// The error text of a failed load, as vorlo shows it after "Failed to load
// song: ", with the song's text shown as `shown` says.
std::string LoadErrorText(const LoadFailure& failure, SongText shown = SongText::AsWritten);

}  // namespace vorlo::config
