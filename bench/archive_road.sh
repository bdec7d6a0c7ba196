#!/usr/bin/env bash
# The translator driver's archive road (-iZip: load the companion, extract, parse, read
# the main file, remove the directory) against bsdtar -xf and unzip -q on the same two
# archives: one member of 256 MiB and 2,000 small members. Prints the fastest of three
# runs of each, the peak resident memory and the ratio to the fastest tool.
# Usage: bench/archive_road.sh [build-dir]   (default: build/linux)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
cmake --build "$build" --target qora_translator_driver QORXSampleZipUtilities companion_bench >/dev/null
driver=$build/bin/translator_driver
maker=$(find "$build" -name companion_bench -type f -perm -u+x | head -n 1)
work=$(mktemp -d "${TMPDIR:-/tmp}/qora-archive-road.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maker" make-large "$work/large.zip" "${QORA_BENCH_LARGE_MIB:-256}" >/dev/null
"$maker" make-many "$work/many.zip" "${QORA_BENCH_MEMBERS:-2000}" >/dev/null

run() {  # tool archive -> "seconds peak-KiB", the fastest of three runs
  local tool=$1 archive=$2 best="" peak=0
  for _ in 1 2 3; do
    local out=$work/out
    rm -rf "$out" && mkdir -p "$out"
    case $tool in
      driver) cmd=(env TMPDIR="$out" "$driver" -L /dev/null -iZip "$archive") ;;
      bsdtar) cmd=(bsdtar -xf "$archive" -C "$out") ;;
      unzip) cmd=(unzip -q "$archive" -d "$out") ;;
    esac
    sync
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "${cmd[@]}" >/dev/null 2>&1
    read -r seconds kib <"$work/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $peak"
}

printf '%-6s %-8s %9s %10s %8s\n' archive tool seconds peak-KiB ratio
for archive in large many; do
  declare -A seconds=() peaks=()
  for tool in driver bsdtar unzip; do
    read -r s p < <(run "$tool" "$work/$archive.zip")
    seconds[$tool]=$s peaks[$tool]=$p
  done
  fastest=$(printf '%s\n' "${seconds[bsdtar]}" "${seconds[unzip]}" | sort -g | head -n 1)
  for tool in driver bsdtar unzip; do
    ratio=$(awk "BEGIN{printf \"%.2f\", ${seconds[$tool]} / ($fastest > 0 ? $fastest : 0.001)}")
    printf '%-6s %-8s %9s %10s %8s\n' "$archive" "$tool" "${seconds[$tool]}" "${peaks[$tool]}" "${ratio}x"
  done
done
echo "ratio: to the faster of bsdtar and unzip (the driver's single-member target: at most 1.10x)"
