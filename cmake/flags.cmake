# vorlo_flags: what every target of the project compiles and links with
# (each links it PRIVATE), so that no flag is set directory-wide: the
# warnings, and either a sanitizer's instrumentation or Debian's hardening.
add_library(vorlo_flags INTERFACE)
target_compile_options(vorlo_flags INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${VORLO_WERROR}>:-Werror>)

# float-cast-overflow is named apart because g++ leaves it out of "undefined";
# an out-of-range double-to-integer conversion is exactly the fault that big
# tempos and lengths provoke.
set(asan_ubsan address,undefined,float-cast-overflow)
if(VORLO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORLO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT VORLO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VORLO_FUZZ brings its own sanitizers: leave VORLO_SANITIZE empty")
  endif()
  target_compile_options(vorlo_flags INTERFACE -fsanitize=fuzzer-no-link,${asan_ubsan}
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vorlo_flags INTERFACE -fsanitize=${asan_ubsan})
elseif(VORLO_SANITIZE STREQUAL "address")
  target_compile_options(vorlo_flags INTERFACE -fsanitize=${asan_ubsan} -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  target_link_options(vorlo_flags INTERFACE -fsanitize=${asan_ubsan})
elseif(VORLO_SANITIZE STREQUAL "thread")
  target_compile_options(vorlo_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vorlo_flags INTERFACE -fsanitize=thread)
elseif(NOT VORLO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VORLO_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The hardening that dpkg-buildflags gives a Debian package (with
# hardening=+all): fortified libc calls, stack protector, format checks,
# read-only relocations bound at start, and a position-independent program.
# Sanitizer and fuzz builds bring their own instrumentation instead.
if(VORLO_HARDENING AND VORLO_SANITIZE STREQUAL "" AND NOT VORLO_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(vorlo_flags INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
  # Fortification needs the optimiser, which a Debug build leaves off.
  target_compile_definitions(vorlo_flags INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  target_link_options(vorlo_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
