/*
 * Gives fixed texts for status codes and reports the library's version as a string or as numbers.
 * The strings are literals, so callers must not free them.
 */
#include "include/vorlo/vorlo.h"

// The # operator does not expand its argument, so the version macros have to pass through
// VORLO_VERSION_TEXT first. With 1, 2 and 3 the pieces join into "1.2.3".
#define VORLO_TEXT(x) #x
#define VORLO_VERSION_TEXT(major, minor, patch) VORLO_TEXT(major) "." VORLO_TEXT(minor) "." VORLO_TEXT(patch)

extern "C" {

const char* vorlo_status_text(vorlo_status status) {
  switch (status) {
    case VORLO_OK: return "success";
    case VORLO_ERROR_ARGUMENT: return "invalid argument";
    case VORLO_ERROR_BUFFER_TOO_SMALL: return "buffer too small";
    case VORLO_ERROR_LOAD: return "the song did not load";
    case VORLO_ERROR_NOT_LOADED: return "the song was not loaded";
    case VORLO_ERROR_REFUSED: return "the song cannot be rendered";
    case VORLO_ERROR_TOO_LARGE: return "too many samples for a WAV file";
    case VORLO_ERROR_NO_MEMORY: return "not enough memory";
    case VORLO_ERROR_WRITE: return "the file could not be written";
    case VORLO_STOPPED: return "stopped by the caller";
    case VORLO_ERROR_INTERNAL: return "internal error";
  }
  // Reached by values outside the enumeration, so the result is never null.
  return "unknown status";
}

const char* vorlo_version(void) {
  return VORLO_VERSION_TEXT(VORLO_VERSION_MAJOR, VORLO_VERSION_MINOR, VORLO_VERSION_PATCH);
}

void vorlo_version_numbers(int* major, int* minor, int* patch) {
  if (major != nullptr) *major = VORLO_VERSION_MAJOR;
  if (minor != nullptr) *minor = VORLO_VERSION_MINOR;
  if (patch != nullptr) *patch = VORLO_VERSION_PATCH;
}

}  // extern "C"
