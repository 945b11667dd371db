# fish completion for vorlo-check

complete -c vorlo-check -o help -d 'Show help message'
complete -c vorlo-check -o h -d 'Show help message'
complete -c vorlo-check -o strict -d 'Fail on warnings too'
complete -c vorlo-check -o format -d 'Output format' -x -a 'text json'
# Song files: YAML files first, then directories and other files.
complete -c vorlo-check -k -a '(__fish_complete_suffix .yaml)'
