/*
 * Builds faults and failures as data and turns them into text only when asked. The factories use
 * `text` and `type` for different things in different kinds, so those fields mean something only
 * together with the kind. LoadErrorText frames the whole message and calls FaultText for each
 * problem; FaultText adds neither "yaml: " nor the line, so a problem can also be shown alone. The
 * column is kept but appears in no text.
 */
#include "lib/config/faults/load_fault.h"

#include <utility>

#include "lib/platform/file_error.h"
#include "lib/platform/format.h"

namespace vorlo::config {
namespace {

// A wrong value's text is shown whole up to this many bytes, else cut to
// kShownOfLong bytes and "...".
constexpr size_t kShownWhole = 10;
constexpr size_t kShownOfLong = 7;

std::string LinePart(uint32_t line) { return line == 0 ? std::string() : "line " + std::to_string(line) + ": "; }

// A fault of `kind` at `line` and `column` whose text is `text`.
LoadFault Of(LoadFault::Kind kind, std::string text, uint32_t line = 0, uint32_t column = 0) {
  LoadFault fault;
  fault.kind = kind;
  fault.line = line;
  fault.column = column;
  fault.text = std::move(text);
  return fault;
}

std::string Shown(std::string_view text, SongText shown) {
  return shown == SongText::Escaped ? platform::Escape(text) : std::string(text);
}

}  // namespace

LoadFault LoadFault::Problem(std::string text, uint32_t line, uint32_t column) {
  return Of(Kind::Problem, std::move(text), line, column);
}

LoadFault LoadFault::FileOperation(std::string operation, std::string path, int code) {
  LoadFault fault = Of(Kind::FileOperation, std::move(path));
  // FaultText reads the operation from `type` and the path from `text`, so the two must not be
  // swapped.
  fault.type = std::move(operation);
  fault.code = code;
  return fault;
}

LoadFault LoadFault::WrongType(uint32_t line, uint32_t column, std::string_view tag, std::string_view value,
                               std::string_view into) {
  // Ten bytes stay whole, but the 11 of "fortissimos" are cut to "fortiss", and the flag makes
  // FaultText add the dots. Only the bytes to be shown are copied, however long the value is.
  const bool cut = value.size() > kShownWhole;
  LoadFault fault = Of(Kind::WrongType, std::string(cut ? value.substr(0, kShownOfLong) : value), line, column);
  fault.cut = cut;
  fault.tag = tag;
  fault.type = into;
  return fault;
}

LoadFault LoadFault::TagMismatch(std::string_view kindTag, std::string_view value, std::string_view tag) {
  LoadFault fault = Of(Kind::TagMismatch, std::string(value));
  fault.tag = kindTag;
  fault.type = tag;
  return fault;
}

LoadFault LoadFault::RepeatedKey(uint32_t line, uint32_t column, std::string_view key, uint32_t firstLine) {
  LoadFault fault = Of(Kind::RepeatedKey, std::string(key), line, column);
  fault.firstLine = firstLine;
  return fault;
}

LoadFault LoadFault::FieldAlreadySet(uint32_t line, uint32_t column, std::string_view key, std::string_view type) {
  LoadFault fault = Of(Kind::FieldAlreadySet, std::string(key), line, column);
  fault.type = type;
  return fault;
}

LoadFault LoadFault::SelfAlias(std::string_view anchor) { return Of(Kind::SelfAlias, std::string(anchor)); }

LoadFault LoadFault::UnknownAnchor(std::string_view anchor) { return Of(Kind::UnknownAnchor, std::string(anchor)); }

std::string FaultText(const LoadFault& fault, SongText shown) {
  switch (fault.kind) {
    case LoadFault::Kind::Problem: return fault.text;
    case LoadFault::Kind::FileOperation:
      return platform::FileError(fault.type, Shown(fault.text, shown), fault.code).text;
    case LoadFault::Kind::WrongType: {
      std::string text = "cannot unmarshal " + Shown(fault.tag, shown);
      // Compares the tag as stored, not as shown, so escaping cannot change the outcome. A list
      // has no text to quote and gives "cannot unmarshal !!seq into" and the type.
      if (fault.tag != "!!seq" && fault.tag != "!!map") {
        text += " `" + Shown(fault.text, shown) + (fault.cut ? "..." : "") + "`";
      }
      return text + " into " + fault.type;
    }
    case LoadFault::Kind::TagMismatch:
      return "cannot decode " + fault.tag + " `" + Shown(fault.text, shown) + "` as a " + fault.type;
    case LoadFault::Kind::RepeatedKey:
      // Quote is applied under both settings of `shown`, unlike the Shown calls above.
      return "mapping key " + platform::Quote(fault.text) + " already defined at line " +
             std::to_string(fault.firstLine);
    case LoadFault::Kind::FieldAlreadySet: return "field " + fault.text + " already set in type " + fault.type;
    case LoadFault::Kind::SelfAlias: return "anchor '" + fault.text + "' value contains itself";
    case LoadFault::Kind::UnknownAnchor: return "unknown anchor '" + fault.text + "' referenced";
  }
  // Every listed kind returns above; this covers a value outside the enum, where running off the
  // end would be undefined behavior.
  return fault.text;
}

LoadFailure LoadFailure::Whole(LoadFault fault) {
  LoadFailure failure;
  failure.kind = Kind::Whole;
  failure.faults.push_back(std::move(fault));
  return failure;
}

LoadFailure LoadFailure::Single(LoadFault fault) {
  LoadFailure failure;
  // The kind is left at its default, which is Single.
  failure.faults.push_back(std::move(fault));
  return failure;
}

std::string HiddenFaultsText(uint64_t hidden) {
  return "too many errors, " + std::to_string(hidden) + " more not shown";
}

std::string LoadErrorText(const LoadFailure& failure, SongText shown) {
  switch (failure.kind) {
    // front() needs the one fault that Whole and Single each put in the list.
    case LoadFailure::Kind::Whole: return FaultText(failure.faults.front(), shown);
    case LoadFailure::Kind::Single: {
      const LoadFault& fault = failure.faults.front();
      return "yaml: " + LinePart(fault.line) + FaultText(fault, shown);
    }
    case LoadFailure::Kind::Collected: break;
  }
  std::string text = "yaml: unmarshal errors:";
  for (const LoadFault& fault : failure.faults) {
    text += "\n  ";
    text += LinePart(fault.line);
    text += FaultText(fault, shown);
  }
  // With 1,003 faults collected, 1,000 lines are followed by "too many errors, 3 more not shown".
  if (failure.hidden != 0) text += "\n  " + HiddenFaultsText(failure.hidden);
  return text;
}

}  // namespace vorlo::config
