#pragma once

#include <string>
#include <string_view>

namespace vorlo::platform {

// Fixed-point text with `digits` digits after the point (none and no point
// for 0), correctly rounded from the exact binary value with ties to even.
// Infinities read "+Inf" / "-Inf" and a NaN "NaN".
std::string FormatFixed(double value, int digits);

// The shortest text that reads back as the same double ("1.5", "-2",
// "1e+21"); "+Inf", "-Inf" and "NaN" as above.
std::string FormatShortest(double value);

// The text in double quotation marks, with backslash escapes for quotation
// marks, backslashes, non-printable characters and invalid UTF-8 bytes.
std::string Quote(std::string_view text);

// What Quote puts between the quotation marks: the text escaped alike, so it
// holds no control character and no line break.
std::string Escape(std::string_view text);

}  // namespace vorlo::platform
