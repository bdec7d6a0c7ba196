#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each of them.
# Usage: scripts/fuzz.sh [RUNS]        default 20000 runs a target (CI's short run)
#        scripts/fuzz.sh long          10 million runs or one hour a target, 4 jobs
# New crash inputs land in build/fuzz/findings/<target>/; keep each one, once fixed,
# in tests/fuzz_regressions/<target>/ so that every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-20000}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for program in build/fuzz/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  cp -n tests/fuzz_regressions/"$target"/* "$corpus"/ 2>/dev/null || true
  args=(-dict=fuzz/dict/options.dict -max_len=4096 -artifact_prefix="$findings/" -print_final_stats=1)
  if [ "$mode" = long ]; then
    args+=(-runs=10000000 -max_total_time=3600 -jobs=4 -workers=4)
  else
    args+=(-runs="$mode")
  fi
  echo "=== fuzz $target (${args[*]: -2}) ==="
  "$program" "${args[@]}" "$corpus" 2>&1 | grep -E '^(stat::|#[0-9]+ *DONE|==[0-9]+==ERROR|SUMMARY|invariant)' || true
  if ls "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* >/dev/null 2>&1; then
    echo "FINDINGS for $target in $findings" >&2
    exit 1
  fi
done
