# bash completion for circad2ipc: its options, CirCAD board files (*.pcb), SVG files after --preview=, and --color's choices.
_circad2ipc()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if [[ $prev == -o || $prev == --output ]]; then
        # The netlist may go anywhere, under any name.
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
    fi
    # Bash splits "--preview=FILE" at the "=" (COMP_WORDBREAKS): any file behind it.
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD-2]} == --preview ]] || [[ $cur == = && $prev == --preview ]]; then
        [[ $cur == = ]] && cur=
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
    fi
    # --color=WHEN: split at its "=" or whole, as --preview= is.
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD-2]} == --color ]] || [[ $cur == = && $prev == --color ]]; then
        [[ $cur == = ]] && cur=
        mapfile -t COMPREPLY < <(compgen -W 'auto always never' -- "$cur")
        return
    fi
    if [[ $cur == --color=* ]]; then
        mapfile -t COMPREPLY < <(compgen -P --color= -W 'auto always never' -- "${cur#--color=}")
        return
    fi
    if [[ $cur == --preview=* ]]; then
        # The picture may go anywhere; offered as the whole word, option included.
        local file
        while IFS= read -r file; do
            COMPREPLY+=("--preview=$file")
        done < <(compgen -f -- "${cur#--preview=}")
        return
    fi
    local word options=yes
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -- ]] && options=no
    done
    if [[ $cur == -* && $options == yes ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-o --output -c --check -q --quiet -v --verbose
            --preview --preview= --strict-columns --fatal-warnings --max-warnings= --max-errors= --color= -h --help --version --' -- "$cur")
        # Options are no file names: their "=" is not to be escaped, and one
        # that takes its value behind the "=" gets no space behind it.
        compopt +o filenames 2>/dev/null
        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[pP][cC][bB]' -- "$cur"; compgen -d -- "$cur")
}
complete -o filenames -F _circad2ipc circad2ipc
