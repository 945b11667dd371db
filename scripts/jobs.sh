# Sourced by the scripts that build. cmake --build and ctest, whose presets
# leave the number of jobs open, run one per processor, at most eight;
# CMAKE_BUILD_PARALLEL_LEVEL or CTEST_PARALLEL_LEVEL set beforehand win.
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"
