#!/bin/sh
# The Windows ZIP: cpack builds circad2ipc-<version>-win64.zip; it unpacks into
# one folder of that name holding just the program, README.md, LICENSE.txt, the
# manual as HTML (where mandoc made it) and the example board; the program
# needs no DLL but those of Windows (libstdc++, libgcc and winpthreads are
# linked in), and unpacked, run under Wine, it converts the example board into
# the expected netlist.
# Usage: windows_zip.sh CPACK CMAKE BUILD_FOLDER VERSION EMULATOR OBJDUMP BOARD EXPECTED_NETLIST README LICENSE WITH_HTML
set -u
cpack=$1 cmake=$2 build=$3 version=$4 emulator=$5 objdump=$6 board=$7 expected=$8 readme=$9 license=${10} with_html=${11}

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/circad2ipc-zip.XXXXXX") || fail "cannot make a scratch folder"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# Build the ZIP outside the build folder; cpack first brings the build up to date.
"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack -G ZIP failed:
$(cat "$work/cpack.log" "$work"/out/_CPack_Packages/*/ZIP/PreinstallOutput.log 2>/dev/null)"
name=circad2ipc-$version-win64
[ -f "$work/out/$name.zip" ] || fail "cpack made no $name.zip; it made: $(ls "$work/out")"

mkdir "$work/unzipped" && (cd "$work/unzipped" && "$cmake" -E tar xf "../out/$name.zip") ||
    fail "cannot unpack $name.zip"
listing=$(cd "$work/unzipped" && find . -type f | sort)
expected_listing=$(
    printf '%s\n' "./$name/circad2ipc.exe" "./$name/README.md" "./$name/LICENSE.txt" "./$name/examples/board.pcb"
    [ "$with_html" = yes ] && printf '%s\n' "./$name/circad2ipc.html"
)
expected_listing=$(printf '%s\n' "$expected_listing" | sort)
[ "$listing" = "$expected_listing" ] || fail "$name.zip does not hold just the program, README, LICENSE, manual and example:
$listing"
folder=$work/unzipped/$name
cmp -s "$folder/README.md" "$readme" || fail "the zipped README.md is not $readme"
cmp -s "$folder/LICENSE.txt" "$license" || fail "the zipped LICENSE.txt is not $license"
cmp -s "$folder/examples/board.pcb" "$board" || fail "the zipped examples/board.pcb is not $board"
if [ "$with_html" = yes ]; then
    grep -q '<html' "$folder/circad2ipc.html" && grep -q 'circad2ipc' "$folder/circad2ipc.html" ||
        fail "the zipped circad2ipc.html is not the manual page in HTML"
fi

# Every DLL the program imports is one of Windows' own, as Wine's system32 has
# them; a MinGW runtime DLL (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll) would not be there on a machine with nothing installed.
program=$folder/circad2ipc.exe
"$objdump" -p "$program" >"$work/headers" 2>&1 || fail "$objdump cannot read circad2ipc.exe:
$(cat "$work/headers")"
grep -q 'Magic.*PE32+' "$work/headers" || fail "circad2ipc.exe is not a 64-bit (PE32+) program"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers")
[ -n "$dlls" ] || fail "objdump finds no imported DLL in circad2ipc.exe"
system32=${WINEPREFIX:-$HOME/.wine-circad2ipc}/drive_c/windows/system32
for dll in $dlls; do
    case $dll in
        lib*.dll | *gcc* | *stdc++* | *pthread*) fail "circad2ipc.exe needs the MinGW runtime DLL $dll" ;;
    esac
    if [ -d "$system32" ]; then
        lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
        [ -e "$system32/$lower" ] || fail "circad2ipc.exe needs $dll, which is not a DLL of Windows"
    fi
done

# The unpacked program converts the example board, beside it.
mkdir "$work/run" && cp "$board" "$work/run/board.pcb" || fail "cannot copy $board"
(cd "$work/run" && exec "$emulator" "$program" board.pcb) >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "the unpacked program ends with status $status, not 1:
$(cat "$work/stdout" "$work/stderr")"
[ "$(tail -n 1 "$work/stdout" | tr -d '\r')" = "board.ipc created successfully" ] ||
    fail "the unpacked program does not report success:
$(cat "$work/stdout" "$work/stderr")"
[ -f "$work/run/board.ipc" ] || fail "the unpacked program wrote no board.ipc"
cmp "$work/run/board.ipc" "$expected" || fail "the unpacked program's netlist differs from $expected"

echo "$name.zip: $(printf '%s\n' "$listing" | wc -l) files; imports $(printf '%s ' $dlls); converts the example board"
