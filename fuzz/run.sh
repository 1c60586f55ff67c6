#!/usr/bin/env bash
# Fuzzes whole games for SECONDS seconds (default 120):
#   fuzz/run.sh [SECONDS [FUZZER]]
# builds the fuzzer from the preset fuzz (in build-fuzz/, clang++) unless
# FUZZER names one built already, runs it over a copy of the seeds (the
# end-to-end inputs and fuzz/regressions/) and fails on any finding. A
# finding's input is kept in fuzz/regressions/, where the test suite replays
# it, and is also printed in base64 so that it survives a CI log.
set -euo pipefail
seconds=${1:-120}
fuzzer=${2:-}
cd "$(dirname "$0")/.."

if [ -z "$fuzzer" ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target play_fuzzer >/dev/null
  fuzzer=build-fuzz/fuzz/play_fuzzer
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/findings"
PYTHONPATH=tests PYTHONDONTWRITEBYTECODE=1 python3 fuzz/seeds.py "$work/corpus"
cp fuzz/regressions/* "$work/corpus/"

# Inputs stay short so that a game's output, kept in memory, stays small
# (a few megabytes); long lines are the business of the end-to-end tests. A
# game takes milliseconds, so ten seconds is a hang.
status=0
UBSAN_OPTIONS=print_stacktrace=1 "$fuzzer" "$work/corpus" \
  -dict=fuzz/play.dict -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work/findings/" >"$work/log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +DONE|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb))' \
  "$work/log" || true

shopt -s nullglob
findings=("$work"/findings/*)
if [ "$status" -ne 0 ] || [ ${#findings[@]} -gt 0 ]; then
  tail -n 60 "$work/log"
  for f in "${findings[@]}"; do
    cp "$f" fuzz/regressions/
    echo "finding kept as fuzz/regressions/$(basename "$f"), base64:"
    base64 -w 76 "$f"
  done
  echo "fuzz: FAILED (exit status $status, ${#findings[@]} finding(s))"
  exit 1
fi
echo "fuzz: no finding in $seconds s"
