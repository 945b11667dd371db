#pragma once

#include <map>
#include <string>
#include <vector>

namespace vorlo::platform {

// What parsing a command line led to.
struct ParseOutcome {
  enum class Kind {
    kRun,    // every option read; go on
    kHelp,   // -h or --h: print the usage text, exit 0
    kError,  // `message` says what is wrong: print it, then the usage text, exit 2
  };
  Kind kind = Kind::kRun;
  std::string message;
};

// Named options written as -name, --name, -name=value or -name value.
// Parsing stops at the first argument that is not an option ("-" alone
// included) and drops a "--" that ends the options.
class FlagSet {
 public:
  explicit FlagSet(std::string programName) : programName_(std::move(programName)) {}

  void AddText(const std::string& name, std::string defaultValue, std::string help);
  void AddBool(const std::string& name, bool defaultValue, std::string help);

  // `args` excludes the program name.
  ParseOutcome Parse(const std::vector<std::string>& args);

  const std::string& Text(const std::string& name) const { return flags_.at(name).value; }
  bool Bool(const std::string& name) const { return flags_.at(name).value == "true"; }
  // The arguments after the options, as typed.
  const std::vector<std::string>& Args() const { return args_; }

  // "Usage of PROGRAM:" and Defaults().
  std::string Usage() const;
  // One entry per option, sorted by name: its name, help and default.
  std::string Defaults() const;

 private:
  struct Flag {
    bool isBool = false;
    std::string defaultValue;
    std::string value;
    std::string help;
  };

  std::string programName_;
  std::map<std::string, Flag> flags_;  // ordered by name for the usage text
  std::vector<std::string> args_;
};

}  // namespace vorlo::platform
