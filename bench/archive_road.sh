#!/usr/bin/env bash
# The translator driver's archive road (-iZip: load the companion, extract, parse, read
# the main file, remove the directory) against bsdtar -xf and unzip -q on two archives of
# moderately compressible text (lines of words, deflate level 6, about 52 % of the
# original): A, one member of 256 MiB, and B, 2,000 members of 16 to 246 KiB in 20 folders,
# each with a small top-level model file. The driver runs with the default thread count
# and with QORX_ZIP_THREADS at 1 and 2 (a small machine's figure, visible on a large one).
# All commands run interleaved, round after round; printed for each: the mean and the
# fastest wall time, the peak resident memory, and the ratio of the mean to bsdtar's.
# Usage: bench/archive_road.sh [build-dir]   (default: build/linux)
#   QORA_BENCH_ROUNDS (5), QORA_BENCH_LARGE_MIB (256), QORA_BENCH_MEMBERS (2000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh bench
build=${1:-build/linux}
rounds=${QORA_BENCH_ROUNDS:-5}
cmake --build "$build" --target qora_translator_driver QORXSampleZipUtilities companion_bench >/dev/null
driver=$build/bin/translator_driver
maker=$(find "$build" -name companion_bench -type f -perm -u+x | head -n 1)
work=$(mktemp -d "${TMPDIR:-/tmp}/qora-archive-road.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maker" make-large "$work/A.zip" "${QORA_BENCH_LARGE_MIB:-256}" >/dev/null
"$maker" make-many "$work/B.zip" "${QORA_BENCH_MEMBERS:-2000}" >/dev/null

tools=(driver driver-1t driver-2t bsdtar unzip)
command_for() {  # tool archive out -> the command in the array cmd
  local tool=$1 archive=$2 out=$3
  case $tool in
    driver) cmd=(env TMPDIR="$out" "$driver" -L /dev/null -iZip "$archive") ;;
    driver-1t) cmd=(env TMPDIR="$out" QORX_ZIP_THREADS=1 "$driver" -L /dev/null -iZip "$archive") ;;
    driver-2t) cmd=(env TMPDIR="$out" QORX_ZIP_THREADS=2 "$driver" -L /dev/null -iZip "$archive") ;;
    bsdtar) cmd=(bsdtar -xf "$archive" -C "$out") ;;
    unzip) cmd=(unzip -q "$archive" -d "$out") ;;
  esac
}

declare -A total=() best=() peak=()
for ((round = 1; round <= rounds; round++)); do
  for archive in A B; do
    for tool in "${tools[@]}"; do
      out=$work/out
      rm -rf "$out" && mkdir -p "$out"
      command_for "$tool" "$work/$archive.zip" "$out"
      sync
      start=$EPOCHREALTIME
      /usr/bin/time -f '%M' -o "$work/rss.txt" "${cmd[@]}" >/dev/null 2>"$work/stderr.txt" ||
        { echo "archive_road.sh: $tool failed on $archive:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
      end=$EPOCHREALTIME
      seconds=$(awk "BEGIN{printf \"%.4f\", $end - $start}")
      kib=$(tail -n 1 "$work/rss.txt")
      key=$archive/$tool
      total[$key]=$(awk "BEGIN{print ${total[$key]:-0} + $seconds}")
      if [ -z "${best[$key]:-}" ] || awk "BEGIN{exit !($seconds < ${best[$key]})}"; then best[$key]=$seconds; fi
      [ "$kib" -gt "${peak[$key]:-0}" ] && peak[$key]=$kib
    done
  done
done
rm -rf "$work/out"

echo "cores: $(nproc); rounds: $rounds; A: $(stat -c %s "$work/A.zip") bytes, B: $(stat -c %s "$work/B.zip") bytes"
printf '%-8s %-10s %9s %9s %10s %9s\n' archive command mean-s best-s peak-KiB ratio
for archive in A B; do
  bsdtar_mean=$(awk "BEGIN{print ${total[$archive/bsdtar]} / $rounds}")
  for tool in "${tools[@]}"; do
    key=$archive/$tool
    mean=$(awk "BEGIN{printf \"%.3f\", ${total[$key]} / $rounds}")
    ratio=$(awk "BEGIN{printf \"%.3f\", $mean / ($bsdtar_mean > 0 ? $bsdtar_mean : 0.001)}")
    printf '%-8s %-10s %9s %9.3f %10s %9s\n' "$archive" "$tool" "$mean" "${best[$key]}" "${peak[$key]}" "${ratio}x"
  done
done
echo "ratio: mean time to bsdtar's mean; driver = default threads, driver-1t/-2t = QORX_ZIP_THREADS=1/2"
