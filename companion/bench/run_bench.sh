#!/usr/bin/env bash
# Times and peak memory (maximum resident set, from /usr/bin/time) of one extraction by
# the companion, unzip -q and bsdtar -xf, on a 256 MiB archive and a 2,000-member one.
# The archives are generated in a fresh folder under /tmp and removed afterwards.
# Usage: companion/bench/run_bench.sh [build-dir]   (default: build-companion)
set -euo pipefail
build=${1:-build-companion}
large_mib=${QORX_BENCH_LARGE_MIB:-256}
members=${QORX_BENCH_MEMBERS:-2000}

cmake --build "$build" --target companion_bench >/dev/null
bench=$(find "$build" -name companion_bench -type f -perm -u+x | head -n 1)
work=$(mktemp -d /tmp/qorx-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$bench" make-large "$work/large.zip" "$large_mib"
"$bench" make-many "$work/many.zip" "$members"
printf '%-6s %10s  %-9s %9s %12s\n' archive size tool seconds peak-KiB
for archive in large many; do
  size=$(stat -c %s "$work/$archive.zip")
  for tool in companion unzip bsdtar; do
    out="$work/out-$tool"
    mkdir -p "$out"
    case $tool in
      companion) cmd=(env TMPDIR="$out" "$bench" extract "$work/$archive.zip") ;;
      unzip) cmd=(unzip -q "$work/$archive.zip" -d "$out") ;;
      bsdtar) cmd=(bsdtar -xf "$work/$archive.zip" -C "$out") ;;
    esac
    sync
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "${cmd[@]}" >/dev/null
    read -r seconds peak <"$work/time.txt"
    printf '%-6s %10s  %-9s %9s %12s\n' "$archive" "$size" "$tool" "$seconds" "$peak"
    rm -rf "$out"
  done
done
