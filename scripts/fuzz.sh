#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs them.
# Usage: scripts/fuzz.sh [RUNS] [TARGET...]   default 20000 runs a target (CI's short run)
#        scripts/fuzz.sh long [TARGET...]     10 million runs or one hour a target, spread
#                                             over 3 jobs, all targets at once
# Crash inputs land in build/fuzz/findings/<target>/; keep each one, once fixed, in
# tests/fuzz_regressions/<target>/ so that every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-20000}
shift || true
mkdir -p build
cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log >&2; exit 1; }
cmake --build --preset fuzz >build/fuzz-build.log 2>&1 || { grep -v '^\[' build/fuzz-build.log | head -n 60 >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in build/fuzz/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi

fuzz_one() {
  local target=$1 program=$root/build/fuzz/fuzz/fuzz_$1
  local corpus=$root/build/fuzz/corpus/$target findings=$root/build/fuzz/findings/$target
  local logs=$root/build/fuzz/logs/$target
  mkdir -p "$corpus" "$findings" "$logs"
  cp -n "$root"/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  cp -n "$root"/tests/fuzz_regressions/"$target"/* "$corpus"/ 2>/dev/null || true
  local args=(-dict="$root/fuzz/dict/options.dict" -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1)
  if [ "$mode" = long ]; then
    args+=(-runs=3400000 -max_total_time=3600 -jobs=3 -workers=3)
  else
    args+=(-runs="$mode")
  fi
  # The companion target reaches the extractor by name, and the sanitizers' dlopen
  # interceptor hides the program's RUNPATH: the build's lib/ goes on its search path.
  # The parser targets run without a companion, so an archive argument fails to load.
  local search=""
  [ "$target" = companion ] && search=$root/build/fuzz/lib
  (cd "$logs" && LD_LIBRARY_PATH=$search "$program" "${args[@]}" "$corpus" >"$logs/run.log" 2>&1) || true
  echo "=== fuzz $target ==="
  cat "$logs"/run.log "$logs"/fuzz-*.log 2>/dev/null | grep -E '^(stat::|==[0-9]+==ERROR|SUMMARY|invariant)' || true
}

if [ "$mode" = long ]; then
  for target in "${targets[@]}"; do fuzz_one "$target" & done
  wait
else
  for target in "${targets[@]}"; do fuzz_one "$target"; done
fi

status=0
for target in "${targets[@]}"; do
  # A target that never ran (it failed to start, say) has no final statistics: a failure.
  if ! grep -qs '^stat::number_of_executed_units' build/fuzz/logs/"$target"/*.log; then
    echo "fuzz target $target did not run to its end: build/fuzz/logs/$target/run.log" >&2
    status=1
  fi
  if ls build/fuzz/findings/"$target"/{crash,leak,timeout,oom}-* >/dev/null 2>&1; then
    echo "FINDINGS for $target in build/fuzz/findings/$target" >&2
    status=1
  fi
done
exit $status
