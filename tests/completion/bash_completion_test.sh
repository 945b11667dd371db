#!/bin/bash
# Asks the bash completion of COMMAND for its candidates as bash does on a
# Tab press, in a directory of its own, and compares them with those of each
# line "COMMAND LINE|CANDIDATES" of CASES_FILE.
# Usage: bash_completion_test.sh COMPLETION_FILE COMMAND CASES_FILE
set -u
source /usr/share/bash-completion/bash_completion
source "$1"
command=$2
cases=$(realpath "$3") || exit 1
# The function the completion file registered for the command.
function=$(complete -p "$command" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[[ $function ]] || { echo "no completion function for $command"; exit 1; }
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
    "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failures=0
while IFS='|' read -r line expected; do
    actual=$(candidates "$line")
    if [[ $actual != "$expected" ]]; then
        echo "'$line': expected '$expected', got '$actual'"
        failures=$((failures + 1))
    fi
done <"$cases"
exit $((failures > 0))
