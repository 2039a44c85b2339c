#!/bin/sh
# The Debian package: cpack builds circad2ipc_<version>-<revision>_<arch>.deb;
# its control fields are right, Depends names the package of every shared
# library that the program needs, its files belong to root, its copyright holds
# the licence and its changelog names the package's version and maintainer,
# lintian finds no error or warning in it (where lintian is installed), and the
# program unpacked from it converts the example board into the expected netlist.
# Usage: debian_package.sh CPACK BUILD_FOLDER VERSION BOARD EXPECTED_NETLIST PAGE LICENSE
set -u
cpack=$1 build=$2 version=$3 board=$4 expected=$5 page=$6 license=$7

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

for tool in dpkg dpkg-deb gzip readelf; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/circad2ipc-deb.XXXXXX") || fail "cannot make a scratch folder"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# Build the package outside the build folder. cpack first brings the build
# up to date (its preinstall step), then installs into a staging folder.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed:
$(cat "$work/cpack.log" "$work"/out/_CPack_Packages/*/DEB/PreinstallOutput.log 2>/dev/null)"
arch=$(dpkg --print-architecture)
set -- "$work"/out/circad2ipc_"$version"-*_"$arch".deb
[ $# -eq 1 ] && [ -f "$1" ] ||
    fail "cpack made no single circad2ipc_${version}-<revision>_${arch}.deb; it made: $(ls "$work/out")"
deb=$1

# Control fields.
dpkg-deb --info "$deb" >"$work/info" 2>&1 || fail "dpkg-deb --info cannot read the package:
$(cat "$work/info")"
field() {
    dpkg-deb --field "$deb" "$1"
}
expect_field() {
    value=$(field "$1")
    [ "$value" = "$2" ] || fail "control field $1 is '$value', not '$2'"
}
expect_field Package circad2ipc
# A Debian revision after the upstream version: the package is not native.
deb_version=$(field Version)
case $deb_version in
    "$version"-[1-9]*) ;;
    *) fail "control field Version is '$deb_version', not '$version-<revision>'" ;;
esac
[ "$(basename "$deb")" = "circad2ipc_${deb_version}_${arch}.deb" ] ||
    fail "the package's file name $(basename "$deb") does not carry its version $deb_version"
expect_field Architecture "$arch"
expect_field Priority optional
case $(field Section) in
    electronics | utils) ;;
    *) fail "control field Section is '$(field Section)', not electronics or utils" ;;
esac
maintainer=$(field Maintainer)
case $maintainer in
    ?*" <"?*@?*">") ;;
    *) fail "control field Maintainer is '$maintainer', not 'Name <address>'" ;;
esac
description=$(field Description)
summary=$(printf '%s\n' "$description" | head -n 1)
[ -n "$summary" ] || fail "control field Description has no summary line"
[ "$(printf '%s\n' "$description" | wc -l)" -gt 1 ] || fail "control field Description has no long description"
[ -n "$(field Installed-Size)" ] || fail "control field Installed-Size is missing"

# Files: the program, its manual page, its bash completion, its copyright,
# changelog, README and example board and its lintian override, owned by root,
# with the usual modes.
dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents cannot list the package"
listing=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' "$work/contents" | sort)
expected_listing=$(printf '%s\n' \
    '-rwxr-xr-x root/root ./usr/bin/circad2ipc' \
    '-rw-r--r-- root/root ./usr/share/man/man1/circad2ipc.1.gz' \
    '-rw-r--r-- root/root ./usr/share/bash-completion/completions/circad2ipc' \
    '-rw-r--r-- root/root ./usr/share/doc/circad2ipc/copyright' \
    '-rw-r--r-- root/root ./usr/share/doc/circad2ipc/changelog.Debian.gz' \
    '-rw-r--r-- root/root ./usr/share/doc/circad2ipc/README.md' \
    '-rw-r--r-- root/root ./usr/share/doc/circad2ipc/examples/board.pcb' \
    '-rw-r--r-- root/root ./usr/share/lintian/overrides/circad2ipc' | sort)
[ "$listing" = "$expected_listing" ] || fail "the package does not hold just the program, its page, its completion, its copyright, its changelog, its README and example and its lintian override:
$(cat "$work/contents")"
awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") { bad = 1 } END { exit bad }' "$work/contents" ||
    fail "the package holds folders not owned by root or not of mode 0755:
$(cat "$work/contents")"

root=$work/root
dpkg-deb --extract "$deb" "$root" || fail "dpkg-deb --extract failed"
program=$root/usr/bin/circad2ipc
gzip -dc "$root/usr/share/man/man1/circad2ipc.1.gz" | cmp -s - "$page" ||
    fail "the packaged manual page does not decompress to $page"

# The copyright: machine-readable, one paragraph for all files, whose holders
# and licence text are those of LICENSE (the text indented, its empty lines " .").
doc=$root/usr/share/doc/circad2ipc
copyright=$doc/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright does not start with the Format line:
$(cat "$copyright")"
holders=$(sed -n 's/^Copyright (c) //p' "$license")
for line in "Upstream-Name: circad2ipc" "Files: *" "Copyright: $holders" "License: Expat"; do
    grep -qxF "$line" "$copyright" || fail "the copyright has no line '$line':
$(cat "$copyright")"
done
sed '1,/^License: Expat$/d' "$copyright" | sed -e 's/^ //' -e 's/^\.$//' >"$work/license.packaged"
sed '1,/^Copyright (c) /d' "$license" | sed '/./,$!d' >"$work/license.expected"
cmp -s "$work/license.packaged" "$work/license.expected" ||
    fail "the copyright's licence text is not that of $license:
$(diff "$work/license.expected" "$work/license.packaged")"

# The changelog: compressed without name or time (gzip -n), its entry for this
# very version, signed by the package's maintainer.
changelog=$doc/changelog.Debian.gz
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] ||
    fail "the changelog's gzip header stores a name or a time"
gzip -dc "$changelog" >"$work/changelog" || fail "the changelog does not decompress"
head -n 1 "$work/changelog" | grep -q "^circad2ipc ($deb_version) [a-z-]*; urgency=[a-z]*$" ||
    fail "the changelog's entry is not for circad2ipc $deb_version:
$(cat "$work/changelog")"
trailer=$(sed -n 's/^ -- //p' "$work/changelog")
signer=${trailer%%"  "*} date=${trailer#*"  "}
[ "$signer" = "$maintainer" ] || fail "the changelog's entry is signed '$signer', not '$maintainer':
$(cat "$work/changelog")"
case $date in
    [A-Z][a-z][a-z]", "[0-9][0-9]" "[A-Z][a-z][a-z]" "[0-9][0-9][0-9][0-9]" "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "[+-][0-9][0-9][0-9][0-9]) ;;
    *) fail "the changelog's entry is dated '$date', not like 'Mon, 01 Jan 2026 00:00:00 +0000'" ;;
esac

# lintian: no error and no warning (notes and pedantic tags may stay).
if command -v lintian >/dev/null 2>&1; then
    lintian "$deb" >"$work/lintian" 2>&1
    # Status 1 is tags at the level that fails; anything higher is lintian itself failing.
    [ $? -le 1 ] || fail "lintian could not check the package:
$(cat "$work/lintian")"
    grep -q '^[EW]: ' "$work/lintian" && fail "lintian finds errors or warnings:
$(cat "$work/lintian")"
    linted="lintian finds no error or warning"
else
    echo "lintian is not installed: its check of the package is skipped"
    linted="lintian skipped"
fi

# Depends: one package per shared library, named after its soname as Debian
# does (libfoo_bar.so.3 comes in libfoo-bar3); the C library's parts come in libc6.
depends=$(field Depends)
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || fail "readelf finds no shared libraries in the packaged program"
for soname in $needed; do
    case $soname in
        libc.so.6 | libm.so.6 | libpthread.so.0 | libdl.so.2 | librt.so.1 | libresolv.so.2) package=libc6 ;;
        lib*.so.*) package=$(printf '%s\n' "$soname" | sed -e 's/\.so\.\([0-9]*\).*$/\1/' -e 's/_/-/g') ;;
        *) continue ;;
    esac
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -q "^$package\( \|$\)" ||
        fail "control field Depends '$depends' does not name $package, the package of $soname"
done

# The packaged README and example are the source's, and the packaged program
# converts the packaged example, beside it.
cmp -s "$doc/examples/board.pcb" "$board" || fail "the packaged example is not $board"
grep -q '^# circad2ipc$' "$doc/README.md" || fail "the packaged README.md is not the project's README"
mkdir "$work/run" && cp "$doc/examples/board.pcb" "$work/run/board.pcb" || fail "cannot copy the packaged example"
(cd "$work/run" && exec "$program" board.pcb) >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "the packaged program ends with status $status, not 1:
$(cat "$work/stdout" "$work/stderr")"
[ "$(tail -n 1 "$work/stdout")" = "board.ipc created successfully" ] ||
    fail "the packaged program does not report success:
$(cat "$work/stdout" "$work/stderr")"
[ -f "$work/run/board.ipc" ] || fail "the packaged program wrote no board.ipc"
cmp "$work/run/board.ipc" "$expected" ||
    fail "the packaged program's netlist differs from $expected"

echo "$(basename "$deb"): Depends: $depends; $linted; converts the example board"
