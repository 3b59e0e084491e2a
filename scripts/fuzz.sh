#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# writes their seed corpora with the project's own writers, and fuzzes each target for
# SECONDS (default 60). Prints executions and findings per target; exits 1 on any finding.
#   bash scripts/fuzz.sh [SECONDS]
# With FUZZ_RUNS=N instead, each target runs its corpus and then N more inputs (the bounded
# run of the test command). FUZZ_JOBS=N fuzzes N targets at a time (default 1); the table is
# printed in target order once all have ended. FUZZ_TARGETS="fuzz_reply ..." runs only those.
source "$(dirname "$0")/common.sh"
SECONDS_PER_TARGET="${1:-60}"
install_missing
build_fuzz

CORPUS="$FUZZ_BUILD/corpus"
rm -rf "$FUZZ_BUILD/seeds"
"$FUZZ_BUILD/tests/fuzz/fuzz_seeds" "$FUZZ_BUILD/seeds" >/dev/null
FINDINGS="$FUZZ_BUILD/findings"
mkdir -p "$FINDINGS"

status=0
JOBS="${FUZZ_JOBS:-1}"
RESULTS=$(mktemp -d)
trap 'rm -rf "$RESULTS"' EXIT

fuzz_one() {  # fuzz_one <target>: writes "<executions> <findings> <rc>" to $RESULTS/<target>
  local target="$1"
  mkdir -p "$CORPUS/$target"
  cp -n "$FUZZ_BUILD/seeds/$target"/* "$CORPUS/$target/" 2>/dev/null || true
  # Regression inputs of earlier findings run first, every time.
  local regress="$ROOT/tests/fuzz/regressions/$target"
  local dirs=("$CORPUS/$target")
  [ -d "$regress" ] && dirs+=("$regress")
  local log="$FUZZ_BUILD/$target.log" limit rc runs found
  if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=(-runs="$FUZZ_RUNS")
  else
    limit=(-max_total_time="$SECONDS_PER_TARGET")
  fi
  set +e
  (cd "$FINDINGS" && "$FUZZ_BUILD/tests/fuzz/$target" "${limit[@]}" -print_final_stats=1 \
      -max_len=4096 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$FINDINGS/$target-" \
      "${dirs[@]}") >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  found=$(ls "$FINDINGS" 2>/dev/null | grep -c "^$target-" || true)
  echo "${runs:-0} $found $rc" > "$RESULTS/$target"
}

targets="${FUZZ_TARGETS:-$(tr ';' ' ' < "$FUZZ_BUILD/fuzz-targets.txt")}"
for target in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait

printf '%-22s %12s %9s  %s\n' target executions findings corpus
for target in $targets; do
  read -r runs found rc < "$RESULTS/$target"
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  printf '%-22s %12s %9s  %s\n' "$target" "$runs" "$found" "$(ls "$CORPUS/$target" | wc -l) files"
  if [ "$found" -ne 0 ]; then
    status=1
    tail -40 "$FUZZ_BUILD/$target.log"
  fi
done
exit $status
