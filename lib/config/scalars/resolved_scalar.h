#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/config/faults/decode_faults.h"
#include "lib/config/faults/load_fault.h"
#include "lib/config/reading/node_tree.h"
#include "lib/config/scalars/scalar_kind.h"

// A scalar node as a field sees it, and what each kind of field takes of it.

namespace vorlo::config::detail {

struct ResolvedScalar {
  ScalarValue value;  // kind Text for anything a field can only take as text
  std::string_view nodeText;
  std::optional<std::string> decoded;  // the bytes of a !!binary scalar

  // What a text field takes.
  std::string_view text() const { return decoded ? std::string_view(*decoded) : nodeText; }
};

// Quoted, block and "!!str" scalars are text; plain ones are classified; a
// core-schema tag must match the text's kind ("!!float" also takes an
// integer); "!!binary" is decoded; any other tag leaves text. A text that
// does not fit its tag, or bad base64, is a fault told to `stops`, the
// scalar being left as text.
ResolvedScalar ResolveScalar(const Document& doc, const Node& scalar, StoppingFaults& stops);

// Whether a scalar resolves to null, whatever faults it has.
bool ResolvesToNull(const Document& doc, const Node& scalar);

// The kind tag a fault line shows for a node: its explicit tag, else
// "!!seq", "!!map", "!!str" for quoted and block scalars, "!!merge" for a
// plain "<<", or the class of a plain scalar's text.
std::string_view FaultTag(const Document& doc, const Node& n);

// What the number and boolean fields take of a scalar that is not null. Each
// stores the value and returns true, or returns false for a type fault.

// An integer in the signed 64-bit range, or a floating-point value not above
// 2^63 that is not NaN: truncated toward zero, saturating below the range,
// and 2^63 giving the largest value.
bool ToInt(const ResolvedScalar& s, int64_t& out);

// Any integer, large ones included, or any floating-point value.
bool ToFloat(const ResolvedScalar& s, double& out);

// A boolean, or one of the texts y, yes, on and n, no, off in their three
// spellings of case.
bool ToBool(const ResolvedScalar& s, bool& out);

}  // namespace vorlo::config::detail
