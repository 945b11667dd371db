#!/bin/sh
# Installs the build into a fresh prefix, builds examples/c/render.c and the
# first program of docs/library.md as C99 with pkg-config and a C++ program
# with the CMake package (shared and static) against it alone, and has each render every song of the golden
# table to its bytes, which the installed vorlo writes too; a song that does
# not load gives vorlo-check's diagnostics and status 1.
# Usage: installed_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$prefix/lib/$(gcc -print-multiarch)
for file in include/vorlo/vorlo.h "$libdir/libvorlo.so.0" "$libdir/libvorlo.so" "$libdir/libvorlo.a" \
            "$libdir/pkgconfig/vorlo.pc" "$libdir/cmake/vorlo/vorloConfig.cmake" share/man/man3/vorlo.3.gz; do
  case $file in /*) ;; *) file=$prefix/$file ;; esac
  [ -e "$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -pedantic "$source/examples/c/render.c" $(pkg-config --cflags --libs vorlo) \
   -o "$work/render"
sed -n '/^```c$/,/^```$/p' "$source/docs/library.md" | sed '1d;/^```$/,$d' >"$work/first.c"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -pedantic "$work/first.c" $(pkg-config --cflags --libs vorlo) -o "$work/first"
cmake -S "$source/tests/api/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
export LD_LIBRARY_PATH="$libdir"

failed=0
expect() {  # expect SONG WHAT SHA FILE
  actual=$(sha256sum "$4" | cut -d' ' -f1)
  if [ "$actual" != "$3" ]; then
    echo "$1: $2 wrote $actual, the table says $3" >&2
    failed=1
  fi
}
grep -v '^#' "$source/tests/golden/golden.tsv" >"$work/table"
while IFS="$(printf '\t')" read -r song sha; do
  mkdir -p "$work/vorlo"
  "$prefix/bin/vorlo" -input "$source/$song" -output "$work/vorlo" 2>/dev/null
  expect "$song" "vorlo" "$sha" "$work/vorlo/"*.wav
  rm -f "$work/vorlo/"*.wav
  "$work/render" "$source/$song" "$work/memory.wav" 2>/dev/null
  expect "$song" "render" "$sha" "$work/memory.wav"
  "$work/first" "$source/$song" "$work/first.wav" 2>/dev/null
  expect "$song" "the first program" "$sha" "$work/first.wav"
  "$work/render" --stream "$source/$song" "$work/stream.wav" 2>/dev/null
  expect "$song" "render --stream" "$sha" "$work/stream.wav"
  for linked in shared static; do
    "$work/consumer/consumer_$linked" "$source/$song" "$work/$linked.wav"
    expect "$song" "consumer_$linked" "$sha" "$work/$linked.wav"
  done
done <"$work/table"
[ $failed = 0 ]

printf 'name: x\nbpm: fast\nlength: 1\ntracks:\n  - name: t\n    instrument: sinus\n    lop: 1\n' >"$work/bad.yaml"
status=0
"$work/render" "$work/bad.yaml" "$work/bad.wav" 2>"$work/render.err" || status=$?
[ $status = 1 ] || { echo "render of a song that does not load exited with $status" >&2; exit 1; }
"$prefix/bin/vorlo-check" "$work/bad.yaml" >"$work/check.out" || true
head -n "$(wc -l <"$work/check.out")" "$work/render.err" | diff "$work/check.out" - >&2
