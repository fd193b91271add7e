# Bash completion for tia: commands, their options, kinds, flag names, and files by what each option reads.
_tia() {
    local cur prev words cword
    _init_completion || return

    local commands="info check extract pack flags diff show merge git-setup preview"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            info | check | extract | pack | flags | diff | show | merge | git-setup | preview) command=${words[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --kind)
            COMPREPLY=($(compgen -W "terrain items" -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W "bmp png" -- "$cur"))
            return ;;
        --flags)
            _filedir '@(csv|json)'
            return ;;
        -o | --output)
            case $command in
                extract) _filedir '@(bmp|png)' ;;
                preview) _filedir '@(png)' ;;
                *) _filedir '@(tia)' ;;
            esac
            return ;;
        --image)
            _filedir '@(png)'
            return ;;
        --program)
            _filedir
            return ;;
        --scale)
            COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur"))
            return ;;
        --set | --clear)
            # TILES:FLAGS; after the colon, the flag names of both kinds.
            if [[ $cur == *:* ]]; then
                local tiles=${cur%%:*} given=${cur#*:}
                local done_names=${given%,*} last=${given##*,}
                [[ $given == *,* ]] && done_names+="," || done_names=""
                COMPREPLY=($(compgen -W "pass target push box" -P "$tiles:$done_names" -- "$last"))
            else
                COMPREPLY=($(compgen -W "all" -- "$cur"))
            fi
            compopt -o nospace
            return ;;
    esac

    if [[ $cur == -* ]]; then
        local options="--help"
        case $command in
            info | check) options+=" --json" ;;
            extract) options+=" -o --output --format --flags" ;;
            pack) options+=" --kind -o --output --flags --strict --force --keep-flags" ;;
            flags) options+=" --set --clear --json --force" ;;
            diff) options+=" --json --image" ;;
            preview) options+=" -o --output --scale" ;;
            git-setup) options+=" --program" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $command in
        pack) _filedir '@(bmp|png)' ;;
        git-setup) ;;
        *) _filedir '@(tia)' ;;
    esac
}
complete -F _tia tia
