# bash completion for vorlo-check                            -*- shell-script -*-

_vorlo_check()
{
    local cur prev words cword
    _init_completion -n = || return

    # vorlo-check reads options up to the first other word or "--" and
    # stops at -h; every word after those is a song file. The word after
    # -format is its value.
    local i options=1 option=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -format | --format)
                ((i == cword - 1)) && option=${words[i]}
                ((i++))
                ;;
            -h | --h | -h=* | --h=*) return ;;
            -- | [!-]* | -)
                options=
                break
                ;;
        esac
    done

    # A value may follow its option after "=", as in -format=json.
    if [[ $options && $cur == -?*=* ]]; then
        option=${cur%%=*}
        cur=${cur#*=}
    fi
    case $option in
        -format | --format)
            COMPREPLY=($(compgen -W "text json" -- "$cur"))
            return
            ;;
    esac

    if [[ $options && $cur == -* ]]; then
        local dashes=-
        [[ $cur == --* ]] && dashes=--
        COMPREPLY=($(compgen -W "${dashes}format ${dashes}help ${dashes}strict" -- "$cur"))
        return
    fi
    _filedir '@(yaml|yml)'
    # Any file may hold a song when none is named like one.
    ((${#COMPREPLY[@]})) || _filedir
} &&
    complete -F _vorlo_check vorlo-check

# ex: filetype=sh
