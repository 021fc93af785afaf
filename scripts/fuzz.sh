#!/usr/bin/env bash
# Runs the fuzz targets (tests/fuzz) under libFuzzer for a while, writing every input that breaks
# a reader into its kept corpus (tests/fuzz/corpus/TARGET/crash-*, timeout-*, leak-*, oom-*),
# which the normal test build then replays in every test run. Each target starts from its kept
# inputs, the shipped content it is seeded with and what its earlier runs found
# (build/fuzz/work/TARGET, not kept). All targets run side by side, QV_FUZZ_JOBS at a time.
#   scripts/fuzz.sh [TARGET|all] [SECONDS]    (default: all, 600 s each)
# SECONDS 0 only reads the corpus once with the fuzzer build (what CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
which="${1:-all}"
seconds="${2:-600}"
jobs="${QV_FUZZ_JOBS:-$(nproc)}"
case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

out="$root/build/fuzz"
mapfile -t known < "$out/fuzz/targets.txt"
if [ "$which" = all ]; then
  targets=("${known[@]}")
else
  found=0
  for t in "${known[@]}"; do [ "$t" = "$which" ] && found=1; done
  if [ "$found" = 0 ]; then
    echo "fuzz.sh: no fuzz target '$which' (targets: ${known[*]})" >&2
    exit 2
  fi
  targets=("$which")
fi

# Mesa, X and SDL are not loaded by the targets; the suppressions are the tests' own.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local t="$1" kept="$root/tests/fuzz/corpus/$1" work="$out/work/$1" seeds="$out/seeds/$1"
  local log="$out/logs/$1.log" dict="$root/tests/fuzz/dict/$1.dict"
  mkdir -p "$kept" "$work" "$seeds" "$out/logs"
  # libFuzzer takes folders: the shipped files the target is seeded with are copied into one.
  rm -rf "$seeds" && mkdir -p "$seeds"
  while IFS= read -r s; do
    [ -z "$s" ] && continue
    if [ -d "$s" ]; then find "$s" -maxdepth 1 -type f -exec cp -t "$seeds" {} +; else cp "$s" "$seeds"; fi
  done < "$out/fuzz/$t.seeds"
  local args=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1
              -use_value_profile=1 -artifact_prefix="$kept/")
  [ -f "$dict" ] && args+=(-dict="$dict")
  if [ "$seconds" = 0 ]; then
    args+=(-runs=0)
  else
    args+=(-max_total_time="$seconds")
  fi
  local status=0
  "$out/tests/fuzz/fuzz_$t" "${args[@]}" "$work" "$kept" "$seeds" >"$log" 2>&1 || status=$?
  local execs speed
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ "$status" = 0 ] && [ "$seconds" = 0 ]; then
    printf 'fuzz: %-22s ok      kept inputs read (%s executions)\n' "$t" "${execs:-?}"
  elif [ "$status" = 0 ]; then
    printf 'fuzz: %-22s ok      %s s, %s executions (%s/s)\n' "$t" "$seconds" "${execs:-?}" "${speed:-?}"
  else
    printf 'fuzz: %-22s FINDING (exit %s), see %s\n' "$t" "$status" "$log"
    grep -m3 -E 'ERROR|fuzz: |Test unit written' "$log" | sed 's/^/fuzz:     /' || true
  fi
  echo "$status" > "$out/logs/$t.status"
}

mkdir -p "$out/logs"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$out/logs/$t.status"
  run_one "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  [ "$(cat "$out/logs/$t.status" 2>/dev/null)" = 0 ] || status=1
done
if [ "$status" != 0 ]; then
  echo "fuzz: findings were written into tests/fuzz/corpus; replay one with build/fuzz/tests/fuzz/fuzz_TARGET FILE" >&2
fi
exit "$status"
