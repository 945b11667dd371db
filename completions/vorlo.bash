# bash completion for vorlo                                  -*- shell-script -*-

_vorlo()
{
    local cur prev words cword
    _init_completion -n = || return

    # vorlo stops reading options at the first other word, at "--" and
    # after -h; nothing after those is worth completing. The word after
    # -input or -output is its value, whatever it looks like.
    local i option=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -input | --input | -output | --output)
                ((i == cword - 1)) && option=${words[i]}
                ((i++))
                ;;
            -h | --h | -h=* | --h=* | -- | [!-]* | -) return ;;
        esac
    done

    # A value may follow its option after "=", as in -input=song.yaml.
    if [[ $cur == -?*=* ]]; then
        option=${cur%%=*}
        cur=${cur#*=}
    fi

    case $option in
        -input | --input)
            _filedir '@(yaml|yml)'
            # Any file may hold a song when none is named like one.
            ((${#COMPREPLY[@]})) || _filedir
            return
            ;;
        -output | --output)
            _filedir -d
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        local dashes=-
        [[ $cur == --* ]] && dashes=--
        COMPREPLY=($(compgen -W "${dashes}help ${dashes}input ${dashes}output" -- "$cur"))
    fi
} &&
    complete -F _vorlo vorlo

# ex: filetype=sh
