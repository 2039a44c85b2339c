#!/bin/sh
# The bash completion file parses, offers the options, and offers board files
# (and folders) but not other files; after -o and --preview= it offers any file.
# Usage: bash_completion.sh COMPLETION_FILE
set -u
file=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

command -v bash >/dev/null 2>&1 || fail "bash is not installed"
bash -n "$file" || fail "$file does not parse"

work=$(mktemp -d "${TMPDIR:-/tmp}/circad2ipc-completion.XXXXXX") || fail "cannot make a scratch folder"
trap 'rm -rf "$work"' EXIT
mkdir "$work/boards" && : >"$work/a.pcb" && : >"$work/B.PCB" && : >"$work/notes.txt" && : >"$work/-x.pcb"

# Completes the words given (the last one is the word under the cursor) and
# prints the offers sorted, one a line.
offers() {
    (cd "$work" && bash -c '. "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _circad2ipc
        printf "%s\n" "${COMPREPLY[@]}" | sort' "$file" circad2ipc "$@")
}

# The compopt calls that completing the words makes, one a line: bash takes
# compopt only while it completes, so it is stood in for here.
completion_options() {
    (cd "$work" && bash -c 'compopt() { printf "%s\n" "$*"; }; . "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _circad2ipc' "$file" circad2ipc "$@")
}

expect() {
    expected=$1
    shift
    got=$(offers "$@")
    [ "$got" = "$expected" ] || fail "circad2ipc $* offers:
$got
instead of:
$expected"
}

expect "$(printf '%s\n' -- --check --color= --fatal-warnings --help --max-errors= --max-warnings= --output --preview --preview= --quiet \
    --strict-columns --verbose --version | sort)" --
# An option that takes its value behind "=" is completed with its "=" as it
# is and no space behind, so the value follows in the same word; a file name
# keeps bash's quoting.
expect "--max-warnings=" board.pcb --max-w
[ "$(completion_options board.pcb --max-w)" = "$(printf '%s\n' '+o filenames' '-o nospace')" ] ||
    fail "--max-w is completed with: $(completion_options board.pcb --max-w)"
[ "$(completion_options board.pcb --max-e)" = "$(printf '%s\n' '+o filenames' '-o nospace')" ] ||
    fail "--max-e is completed with: $(completion_options board.pcb --max-e)"
[ "$(completion_options board.pcb --ch)" = "+o filenames" ] ||
    fail "--ch is completed with: $(completion_options board.pcb --ch)"
[ -z "$(completion_options board.pcb a)" ] || fail "a board file is completed with: $(completion_options board.pcb a)"
expect "$(printf '%s\n' --preview --preview= | sort)" board.pcb --pre
expect "--preview=notes.txt" --preview=n
expect "--color=" board.pcb --col
expect "$(printf '%s\n' --color=always --color=auto)" board.pcb --color=a
expect "never" board.pcb --color = n
expect "$(printf '%s\n' always auto never)" board.pcb --color =
expect "notes.txt" --preview = n
expect "$(printf '%s\n' B.PCB a.pcb boards notes.txt -x.pcb | sort)" --preview =
expect "--check" board.pcb --ch
expect "$(printf '%s\n' B.PCB a.pcb boards -x.pcb | sort)" ""
expect "$(printf '%s\n' B.PCB a.pcb boards notes.txt -x.pcb | sort)" -o ""
expect "-x.pcb" -- -
complete_line=$(bash -c '. "$0"; complete -p circad2ipc' "$file") || fail "no completion is registered for circad2ipc"
echo "bash completion: $complete_line"
