# bash completion for vorlo-check                            -*- shell-script -*-

_vorlo_check()
{
    local cur prev words cword
    _init_completion -n = || return

    # vorlo-check reads options up to the first other word or "--" and
    # stops at -h; every word after those is a song file.
    local i options=1
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -h | --h | -h=* | --h=*) return ;;
            -- | [!-]* | -)
                options=
                break
                ;;
        esac
    done

    if [[ $options && $cur == -* ]]; then
        local dashes=-
        [[ $cur == --* ]] && dashes=--
        COMPREPLY=($(compgen -W "${dashes}help ${dashes}strict" -- "$cur"))
        return
    fi
    _filedir '@(yaml|yml)'
    # Any file may hold a song when none is named like one.
    ((${#COMPREPLY[@]})) || _filedir
} &&
    complete -F _vorlo_check vorlo-check

# ex: filetype=sh
