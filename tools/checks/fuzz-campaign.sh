#!/usr/bin/env bash
# A long fuzzing campaign: every fuzz target (or the ones named) runs for MINUTES at the lowest CPU
# priority, all side by side, with a random seed and its own growing corpus; then one line of
# figures per target. Exit status 1 when any target found a crash, a leak or a hang.
#   tools/checks/fuzz-campaign.sh BUILD_DIR MINUTES [TARGET...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
MINUTES=$2
shift 2
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for seeds in "$ROOT"/tests/fuzz/seeds/*/; do targets+=("$(basename "$seeds")"); done
fi
OUT="$BUILD/fuzz-campaign"
mkdir -p "$OUT"
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$OUT/$target.corpus" "$OUT/$target.findings"
    nice -n 19 "$BUILD/tests/fuzz/$target" -max_total_time=$((MINUTES * 60)) -timeout=120 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$OUT/$target.findings/" \
        "$OUT/$target.corpus" "$ROOT/tests/fuzz/seeds/$target" >"$OUT/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    target=${targets[$i]}
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/$target.log" | tail -1)
    seconds=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$OUT/$target.log" | tail -1)
    seed=$(sed -n 's/^INFO: Seed: //p' "$OUT/$target.log" | head -1)
    corpus=$(find "$OUT/$target.corpus" -type f | wc -l)
    findings=$(find "$OUT/$target.findings" -type f -not -name "slow-unit-*" | wc -l)
    rate=$(( ${runs:-0} / (MINUTES * 60) ))
    echo "$target: status $status, ${runs:-?} executions in $MINUTES min ($rate/s), seed $seed, corpus $corpus," \
        "slowest input ${seconds:-?} s, findings $findings"
    [ "$status" -eq 0 ] && [ "$findings" -eq 0 ] || failed=1
done
exit $failed
