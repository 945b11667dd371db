/*
 * Reads options into a table that must be filled by AddText and AddBool before Parse runs. Values
 * are kept as text for both kinds, a switch being stored as "true" or "false". Parse works from
 * left to right, so a repeated option keeps its last value, and a failure leaves the options
 * before it already set.
 */
#include "lib/platform/flag_set.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "lib/platform/format.h"

namespace vorlo::platform {
namespace {

constexpr std::array<std::string_view, 6> kTrueWords{"1", "t", "T", "TRUE", "true", "True"};
constexpr std::array<std::string_view, 6> kFalseWords{"0", "f", "F", "FALSE", "false", "False"};

bool IsOneOf(std::string_view word, const std::array<std::string_view, 6>& words) {
  for (std::string_view candidate : words) {
    if (word == candidate) return true;
  }
  return false;
}

ParseOutcome Failure(std::string message) { return {ParseOutcome::Kind::kError, std::move(message)}; }

}  // namespace

void FlagSet::AddText(const std::string& name, std::string defaultValue, std::string help) {
  // The default is stored twice: Parse overwrites the value, while the usage text still needs the
  // default. Adding a name again replaces its entry.
  flags_[name] = Flag{false, defaultValue, defaultValue, std::move(help)};
}

void FlagSet::AddBool(const std::string& name, bool defaultValue, std::string help) {
  std::string text = defaultValue ? "true" : "false";
  flags_[name] = Flag{true, text, text, std::move(help)};
}

ParseOutcome FlagSet::Parse(const std::vector<std::string>& args) {
  // Only the positional arguments start afresh; option values from an earlier Parse stay.
  args_.clear();
  for (size_t index = 0; index < args.size(); ++index) {
    const std::string& arg = args[index];
    if (arg.size() < 2 || arg[0] != '-') {  // a positional argument, or "-" alone
      args_.assign(args.begin() + static_cast<std::ptrdiff_t>(index), args.end());
      break;
    }
    if (arg == "--") {
      args_.assign(args.begin() + static_cast<std::ptrdiff_t>(index) + 1, args.end());
      break;
    }

    std::string_view body(arg);
    body.remove_prefix(arg[1] == '-' ? 2 : 1);
    // Refuses "---x", "-=x" and "--=x", which have no usable name.
    if (body.empty() || body[0] == '-' || body[0] == '=') return Failure("bad flag syntax: " + arg);

    std::string_view name = body;
    std::string_view attached;
    bool hasValue = false;
    // The first "=" splits, so "-o=a=b" gives "o" the value "a=b".
    if (size_t equals = body.find('='); equals != std::string_view::npos) {
      name = body.substr(0, equals);
      attached = body.substr(equals + 1);
      hasValue = true;
    }

    auto found = flags_.find(std::string(name));
    if (found == flags_.end()) {
      // Help is looked for only after the table, so a defined option named "h" takes precedence.
      if (name == "h") return {ParseOutcome::Kind::kHelp, ""};
      return Failure("flag provided but not defined: -" + std::string(name));
    }
    Flag& flag = found->second;

    if (flag.isBool) {
      // A switch never takes the next argument: in "-v false" it turns on, and "false" becomes the
      // first positional argument. An empty value, as in "-v=", is an error.
      if (!hasValue || IsOneOf(attached, kTrueWords)) {
        flag.value = "true";
      } else if (IsOneOf(attached, kFalseWords)) {
        flag.value = "false";
      } else {
        return Failure("invalid boolean value " + Quote(attached) + " for -" + std::string(name) +
                       ": parse error");
      }
      continue;
    }

    if (hasValue) {
      flag.value = std::string(attached);
    } else if (index + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so "-o -v" sets "o" to "-v"; the
      // increment keeps the loop from reading it again as an option.
      flag.value = args[++index];
    } else {
      return Failure("flag needs an argument: -" + std::string(name));
    }
  }
  return {};
}

std::string FlagSet::Usage() const { return "Usage of " + programName_ + ":\n" + Defaults(); }

std::string FlagSet::Defaults() const {
  std::string text;
  for (const auto& [name, flag] : flags_) {
    text += "  -" + name;
    if (!flag.isBool) text += " string";
    text += "\n    \t";
    for (char c : flag.help) {
      text += c;
      // Further help lines get the same indent as the first.
      if (c == '\n') text += "    \t";
    }
    // A default of false or empty text is not worth showing and is left out.
    const bool isZero = flag.isBool ? flag.defaultValue == "false" : flag.defaultValue.empty();
    if (!isZero) text += " (default " + (flag.isBool ? flag.defaultValue : Quote(flag.defaultValue)) + ")";
    text += '\n';
  }
  return text;
}

}  // namespace vorlo::platform
