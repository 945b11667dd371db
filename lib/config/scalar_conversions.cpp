/*
 * Converts a resolved scalar into the C++ type of a number or boolean field. The functions keep no
 * state and write `out` just before returning true, so a refused scalar leaves the field's earlier
 * value in place.
 */
#include "lib/config/scalar_conversions.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace vorlo::config::detail {

bool ToInt(const ResolvedScalar& s, int64_t& out) {
  if (s.value.kind == ScalarKind::Int) {
    out = s.value.integer;
    return true;
  }
  // This is 2^63, which a double holds exactly; the largest int64_t, 2^63 - 1, has no exact
  // double.
  constexpr double limit = 9223372036854775808.0;
  const double f = s.value.real;
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too. LargeInt is refused by the kind test.
  if (s.value.kind != ScalarKind::Float || !(f <= limit)) return false;
  if (f >= limit) {
    out = std::numeric_limits<int64_t>::max();
  } else if (f < -limit) {
    out = std::numeric_limits<int64_t>::min();
  } else {
    // Both range tests must come first, because casting a double outside the int64_t range is
    // undefined. Here -2.7 gives -2.
    out = static_cast<int64_t>(f);
  }
  return true;
}

bool ToFloat(const ResolvedScalar& s, double& out) {
  switch (s.value.kind) {
    case ScalarKind::Int: out = static_cast<double>(s.value.integer); return true;
    case ScalarKind::LargeInt: out = static_cast<double>(s.value.largeInteger); return true;
    case ScalarKind::Float: out = s.value.real; return true;
    default: return false;
  }
}

bool ToBool(const ResolvedScalar& s, bool& out) {
  static constexpr std::array<std::string_view, 8> yes = {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON"};
  static constexpr std::array<std::string_view, 8> no = {"n", "N", "no", "No", "NO", "off", "Off", "OFF"};
  if (s.value.kind == ScalarKind::Bool) {
    out = s.value.boolean;
    return true;
  }
  // Quoted words are Text as well, so "yes" in quotes is taken as true.
  if (s.value.kind != ScalarKind::Text) return false;
  const bool isYes = std::find(yes.begin(), yes.end(), s.text()) != yes.end();
  if (!isYes && std::find(no.begin(), no.end(), s.text()) == no.end()) return false;
  out = isYes;
  return true;
}

}  // namespace vorlo::config::detail
