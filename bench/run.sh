#!/usr/bin/env bash
# Times the converter on synthetic boards of 10k, 100k and 1M pads (the largest
# about 100 MB) against `wc -l` and `LC_ALL=C sort` on the same files, and on
# boards whose pads are all of type T0, which are read and parsed but never
# recorded: the reader alone. A second table sets the netlist alone against the
# netlist with its SVG preview (--preview) on the mixed boards.
#
#   bench/run.sh              # from the source folder; builds what it needs
#
# Environment: RUNS (timed runs per command, default 5), SEED (default 1),
# SIZES (pads per board, default "10000 100000 1000000"; SIZES="1000000
# 10000000" gives the growth to 10M pads), BUSY=1 keeps one core busy with a
# spinning process throughout, BEFORE=PATH times an earlier build of the
# converter side by side with this one, KEEP=1 keeps the temporary folder. Prints
# Markdown tables: medians of the timed runs, which are taken side by side
# (one run of each command in turn), after one untimed warm-up of each. MB are
# 10^6 bytes. The preview table is left out for boards of more than 1M pads.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-5}
seed=${SEED:-1}
sizes=${SIZES:-"10000 100000 1000000"}
# The memory target: at most this many bytes a pad, and 16 MiB besides.
rss_bytes_per_pad=80
before=${BEFORE:-}

if [[ ! -x /usr/bin/time ]]; then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get > /dev/null; then
        echo "installing Debian's time package for /usr/bin/time" >&2
        apt-get update -qq > /dev/null && apt-get install -y -qq time > /dev/null
    else
        echo "bench/run.sh needs /usr/bin/time: apt-get install time" >&2
        exit 2
    fi
fi

cd "$root"
echo "building the release preset and the board generator" >&2
cmake --workflow --preset release > /dev/null
cmake --preset bench > /dev/null
cmake --build --preset bench --target generate_board > /dev/null
converter=$root/build/release/circad2ipc
generator=$root/build/bench/bench/generate_board

work=$(mktemp -d "${TMPDIR:-/tmp}/circad2ipc-bench.XXXXXX")
spinner=
cleanup() {
    if [[ -n $spinner ]]; then
        kill "$spinner" 2> /dev/null || true
    fi
    if [[ ${KEEP:-0} != 1 ]]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT
if [[ ${BUSY:-0} == 1 ]]; then
    # Takes one core for itself, as another job on the machine would.
    (while :; do :; done) &
    spinner=$!
fi

# One run: "seconds kilobytes" (wall time, peak resident memory).
run_once() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null 2>&1 || true
    end=$EPOCHREALTIME
    local kilobytes
    kilobytes=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    awk -v a="$start" -v b="$end" -v k="$kilobytes" 'BEGIN { printf "%.6f %d\n", b - a, k }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Times the commands on one board; prints "convert wc sort rss before before-rss"
# (seconds, seconds, seconds, KiB, seconds, KiB; the last two 0 without BEFORE).
measure() {
    local board=$1
    local -a convert=("$converter" "$board")
    local -a count=(wc -l "$board")
    local -a sorting=(env LC_ALL=C sort "$board" -o /dev/null)
    local -a earlier=(true)
    if [[ -n $before ]]; then
        earlier=("$before" "$board")
    fi
    run_once "${convert[@]}" > /dev/null
    run_once "${count[@]}" > /dev/null
    run_once "${sorting[@]}" > /dev/null
    run_once "${earlier[@]}" > /dev/null
    : > "$work/convert" && : > "$work/wc" && : > "$work/sort" && : > "$work/before"
    for ((i = 0; i < runs; i++)); do
        run_once "${convert[@]}" >> "$work/convert"
        run_once "${count[@]}" >> "$work/wc"
        run_once "${sorting[@]}" >> "$work/sort"
        if [[ -n $before ]]; then
            run_once "${earlier[@]}" >> "$work/before"
        else
            echo "0 0" >> "$work/before"
        fi
    done
    echo "$(cut -d' ' -f1 "$work/convert" | median) $(cut -d' ' -f1 "$work/wc" | median)" \
        "$(cut -d' ' -f1 "$work/sort" | median) $(cut -d' ' -f2 "$work/convert" | median)" \
        "$(cut -d' ' -f1 "$work/before" | median) $(cut -d' ' -f2 "$work/before" | median)"
}

declare -A seconds secondsBefore
row() {
    local kind=$1 pads=$2 board=$3
    local bytes
    bytes=$(stat -c %s "$board")
    # Every run ends with status 1; success is its message.
    if ! ("$converter" "$board" || true) | grep -q 'created successfully'; then
        echo "the conversion of $board failed" >&2
        exit 1
    fi
    read -r convert count sorting kilobytes earlier earlierKilobytes <<< "$(measure "$board")"
    seconds[$kind$pads]=$convert
    secondsBefore[$kind$pads]=$earlier
    awk -v kind="$kind" -v pads="$pads" -v bytes="$bytes" -v c="$convert" -v w="$count" -v s="$sorting" \
        -v k="$kilobytes" -v rb="$rss_bytes_per_pad" -v b="$earlier" -v bk="$earlierKilobytes" \
        -v compare="${before:+1}" 'BEGIN {
        mb = bytes / 1e6
        limit = (pads * rb + 16 * 1048576) / 1048576
        printf "| %s | %d | %.1f | %.3f | %.0f | %.3f | %.3f | %.2f | %.1f | %.1f | %.0f |",
            kind, pads, mb, c, mb / c, w, s, c / s, k / 1024, limit, k * 1024 / pads
        if (compare)
            printf " %.3f | %.2f | %.1f |", b, b / s, bk / 1024
        printf "\n"
    }'
}

echo "machine: $(lscpu | awk -F': *' '/^Model name/ {print $2; exit}'), $(nproc) cores," \
    "$(free -g | awk '/^Mem:/ {print $2}') GiB; $runs runs each, seed $seed$([[ -n $spinner ]] && echo ", one core kept busy")"
echo
if [[ -n $before ]]; then
    echo "| board | pads | MB | circad2ipc s | MB/s | wc -l s | sort s | circad2ipc / sort | peak RSS MiB | RSS limit MiB | RSS bytes/pad | before s | before / sort | before RSS MiB |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
else
    echo "| board | pads | MB | circad2ipc s | MB/s | wc -l s | sort s | circad2ipc / sort | peak RSS MiB | RSS limit MiB | RSS bytes/pad |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
fi
for kind in mixed all-T0; do
    for pads in $sizes; do
        board=$work/board-$kind-$pads.pcb
        if [[ $kind == all-T0 ]]; then
            "$generator" "$pads" "$seed" all-t0 > "$board"
        else
            "$generator" "$pads" "$seed" > "$board"
        fi
        row "$kind" "$pads" "$board"
        rm -f "$board" "${board%.pcb}.ipc"
    done
done

# The netlist alone against the netlist and its preview, side by side.
echo
# "preview / netlist" is the time the preview adds over the netlist's own run.
echo "| board | pads | netlist s | with preview s | time ratio | preview / netlist | netlist RSS MiB | with preview RSS MiB | RSS ratio | SVG MB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for pads in $sizes; do
    if ((pads > 1000000)); then
        continue
    fi
    board=$work/preview-$pads.pcb
    "$generator" "$pads" "$seed" > "$board"
    alone=("$converter" -q -- "$board")
    drawn=("$converter" -q --preview -- "$board")
    if ! "${drawn[@]}"; then
        echo "the preview of $board failed" >&2
        exit 1
    fi
    svg_bytes=$(stat -c %s "${board%.pcb}.svg")
    run_once "${alone[@]}" > /dev/null
    run_once "${drawn[@]}" > /dev/null
    : > "$work/alone" && : > "$work/drawn"
    for ((i = 0; i < runs; i++)); do
        run_once "${alone[@]}" >> "$work/alone"
        run_once "${drawn[@]}" >> "$work/drawn"
    done
    awk -v pads="$pads" -v a="$(cut -d' ' -f1 "$work/alone" | median)" -v d="$(cut -d' ' -f1 "$work/drawn" | median)" \
        -v ka="$(cut -d' ' -f2 "$work/alone" | median)" -v kd="$(cut -d' ' -f2 "$work/drawn" | median)" \
        -v sb="$svg_bytes" 'BEGIN {
        printf "| mixed | %d | %.3f | %.3f | %.2f | %.2f | %.1f | %.1f | %.3f | %.1f |\n",
            pads, a, d, d / a, (d - a) / a, ka / 1024, kd / 1024, kd / ka, sb / 1e6
    }'
    rm -f "$board" "${board%.pcb}.ipc" "${board%.pcb}.svg"
done

set -- $sizes
if [[ $# -ge 2 ]]; then
    last=${!#}
    previous=$(echo "$sizes" | awk '{ print $(NF - 1) }')
    echo
    awk -v a="${seconds[mixed$previous]}" -v b="${seconds[mixed$last]}" -v p="$previous" -v q="$last" \
        'BEGIN { printf "growth %d -> %d pads: %.1f times the pads, %.2f times the time\n", p, q, q / p, b / a }'
    if [[ -n $before ]]; then
        awk -v a="${secondsBefore[mixed$previous]}" -v b="${secondsBefore[mixed$last]}" \
            'BEGIN { printf "before: %.2f times the time\n", b / a }'
    fi
fi
