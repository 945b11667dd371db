// The vorlo library for the JavaScript package (vorlo.js), which calls its
// C functions directly and reads the one structure they fill in place: the
// layout it reads is pinned here, so a change to the structure fails the
// build instead of misreading memory.
#include <cstddef>

#include "vorlo/vorlo.h"

static_assert(sizeof(void*) == 4, "vorlo.js reads 32-bit pointers");
static_assert(offsetof(vorlo_diagnostic, severity) == 0, "vorlo.js reads the severity at 0");
static_assert(offsetof(vorlo_diagnostic, line) == 4, "vorlo.js reads the line at 4");
static_assert(offsetof(vorlo_diagnostic, column) == 8, "vorlo.js reads the column at 8");
static_assert(offsetof(vorlo_diagnostic, text) == 12, "vorlo.js reads the text at 12");
static_assert(offsetof(vorlo_diagnostic, suggestion) == 16, "vorlo.js reads the suggestion at 16");
static_assert(sizeof(vorlo_diagnostic) == 24, "vorlo.js allocates 24 bytes for a diagnostic");
