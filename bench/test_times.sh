#!/usr/bin/env bash
# The test suite's wall time and its slowest tests, then each of those once more alone:
# a test that grows past 5 s shows here. Run by hand like the other benchmarks; compare
# two builds by running it on both, one after the other, and note the machine's load.
#
# usage: bench/test_times.sh BUILD_DIR [JOBS [COUNT]]   (6 jobs, the 10 slowest)
set -euo pipefail
build=$1 jobs=${2:-6} count=${3:-10}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

seconds_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
# "SECONDS NAME" for each test that passed, from CTest's output.
times() { sed -nE 's/.*Test +#[0-9]+: ([^ ]+) [ .]*Passed +([0-9.]+) sec.*/\2 \1/p' "$1"; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$EPOCHREALTIME
ctest --test-dir "$build" -j "$jobs" >"$log" 2>&1 || { tail -n 20 "$log"; exit 1; }
echo "suite with -j $jobs: $(seconds_since "$start") s; load after: $(cut -d' ' -f1-3 /proc/loadavg)"
mapfile -t slowest < <(times "$log" | sort -rn | head -n "$count")
printf '%s\n' "slowest in the suite (s):" "${slowest[@]}"

echo "each alone (s):"
over=0
for entry in "${slowest[@]}"; do
    name=${entry#* }
    ctest --test-dir "$build" -R "^$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$name")\$" >"$log" 2>&1 ||
        { tail -n 20 "$log"; exit 1; }
    # A test that needs a fixture runs with it: its own line only.
    alone=$(times "$log" | awk -v n="$name" '$2 == n { print $1 }')
    echo "$alone $name"
    awk -v t="$alone" 'BEGIN { exit !(t >= 5) }' && over=$((over + 1))
done
echo "$over of them take 5 s or more alone"
