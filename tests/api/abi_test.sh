#!/bin/sh
# The shared library's exported functions are exactly those of the symbols
# file its package carries: one that disappears breaks every program linked
# to it, and a new one must be recorded there with the version it came in.
# Usage: abi_test.sh LIBRARY SYMBOLS_FILE
set -eu
exported=$(nm -D --defined-only "$1" | awk '$2 == "T" { print $3 }' | sort)
recorded=$(sed -n 's/^ \([^@]*\)@Base .*/\1/p' "$2" | sort)
missing=$(printf '%s\n' "$recorded" | grep -vxF -e "$exported" || true)
unrecorded=$(printf '%s\n' "$exported" | grep -vxF -e "$recorded" || true)
[ -z "$missing" ] || echo "no longer exported by $1:" $missing >&2
[ -z "$unrecorded" ] || echo "exported but missing from $2:" $unrecorded >&2
[ -z "$missing$unrecorded" ]
