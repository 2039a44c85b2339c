# bash completion for circad2ipc: its options, and CirCAD board files (*.pcb).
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
    local word options=yes
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -- ]] && options=no
    done
    if [[ $cur == -* && $options == yes ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-o --output -c --check -q --quiet -v --verbose
            --help --version --' -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[pP][cC][bB]' -- "$cur"; compgen -d -- "$cur")
}
complete -o filenames -F _circad2ipc circad2ipc
