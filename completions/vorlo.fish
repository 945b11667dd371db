# fish completion for vorlo

complete -c vorlo -f
complete -c vorlo -o help -d 'Show help message'
complete -c vorlo -o h -d 'Show help message'
# Song files: YAML files first, then directories and other files.
complete -c vorlo -o input -d 'Song file to render' -x -k -a '(__fish_complete_suffix .yaml)'
complete -c vorlo -o output -d 'Directory to save the WAV file in' -x -a '(__fish_complete_directories)'
