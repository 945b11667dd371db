#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vorlo {

// An error whose text is final: it is passed up unchanged and shown as is.
// `code` keeps the operating-system error number of a failed file operation
// (0 for any other error), so callers can tell "does not exist" apart.
struct Error {
  std::string text;
  int code = 0;
  // The operation word of a failed file operation ("open", "read"...), so the
  // text can be made again with the path shown otherwise; empty for others.
  std::string operation = {};
};

// The error text of any step that ran out of memory.
inline constexpr std::string_view kNotEnoughMemory = "not enough memory";

// Empty on success.
using MaybeError = std::optional<Error>;

// Either a value or the error that prevented it, never both. An error kept
// as data until it is shown has a type of its own.
template <typename T, typename E = Error>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(E error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  E& error() { return std::get<1>(state_); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace vorlo
