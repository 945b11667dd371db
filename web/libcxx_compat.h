// Forced into every source of the WebAssembly build: emscripten's libc++
// predates std::bit_cast, which the waveforms use, and its system headers
// lack one Linux memory advice (which emscripten ignores anyway).
#pragma once

#include <sys/mman.h>

#include <version>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace std {
#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif
}  // namespace std
