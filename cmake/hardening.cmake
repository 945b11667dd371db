# The hardening that dpkg-buildflags gives a Debian package (with
# hardening=+all): fortified libc calls, stack protector, format checks,
# read-only relocations bound at start, and a position-independent program.
# Sanitizer and fuzz builds bring their own instrumentation instead.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Fortification needs the optimiser, which a Debug build leaves off.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
