#!/bin/bash
# Asks the bash completion of vorlo for its candidates as bash does on a Tab
# press, in a directory of its own, and compares them with what is expected.
# Usage: bash_completion_test.sh COMPLETION_FILE
set -u
source /usr/share/bash-completion/bash_completion
source "$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir out songs
touch a.yaml b.yml notes.txt songs/c.yaml

# candidates LINE: the sorted candidates for the cursor at the end of LINE,
# which is split into words as bash splits it ("=" is a word of its own).
candidates() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
    [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vorlo vorlo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failures=0
while IFS='|' read -r line expected; do
    actual=$(candidates "$line")
    if [[ $actual != "$expected" ]]; then
        echo "'$line': expected '$expected', got '$actual'"
        failures=$((failures + 1))
    fi
done <<'CASES'
vorlo -|-help -input -output
vorlo --i|--input
vorlo -o|-output
vorlo -input |a.yaml b.yml out songs
vorlo --input so|songs
vorlo -input songs/|songs/c.yaml
vorlo -input=|a.yaml b.yml out songs
vorlo -input notes|notes.txt
vorlo -output |out songs
vorlo -output=s|songs
vorlo -input a.yaml -|-help -input -output
vorlo -help -|-help -input -output
vorlo -input -output -|-help -input -output
vorlo song.yaml -|
vorlo -h -|
vorlo -- -|
CASES
exit $((failures > 0))
