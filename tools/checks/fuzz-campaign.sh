#!/usr/bin/env bash
# A long fuzzing campaign: every fuzz target (or the ones named) runs for MINUTES at the lowest CPU
# priority with a random seed and its own growing corpus, JOBS targets at a time (all of them side by
# side when JOBS is unset; JOBS=1 or 2 on a two-core machine); then one line of figures per target:
# executions, their rate over the wall-clock time and over the processor time the target had (a
# loaded machine shows as the difference), and findings. Exit status 1 when any target found a
# crash, a leak or a hang.
#   [JOBS=N] tools/checks/fuzz-campaign.sh BUILD_DIR MINUTES [TARGET...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
MINUTES=$2
shift 2
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for seeds in "$ROOT"/tests/fuzz/seeds/*/; do targets+=("$(basename "$seeds")"); done
fi
JOBS=${JOBS:-${#targets[@]}}
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "JOBS must be a positive number, not '$JOBS'" >&2; exit 2; }
OUT="$BUILD/fuzz-campaign"
mkdir -p "$OUT"

# GNU time, when there is one, adds the processor seconds as the log's last line.
timed=()
[ -x /usr/bin/time ] && timed=(/usr/bin/time -f "cpu-seconds: %U %S")

run() {
    local target=$1
    mkdir -p "$OUT/$target.corpus" "$OUT/$target.findings"
    nice -n 19 "${timed[@]}" "$BUILD/tests/fuzz/$target" -max_total_time=$((MINUTES * 60)) -timeout=120 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$OUT/$target.findings/" \
        "$OUT/$target.corpus" "$ROOT/tests/fuzz/seeds/$target" >"$OUT/$target.log" 2>&1
}

report() {
    local target=$1 status=$2
    local runs seconds seed corpus findings cpu rate cpuRate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/$target.log" | tail -1)
    seconds=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$OUT/$target.log" | tail -1)
    seed=$(sed -n 's/^INFO: Seed: //p' "$OUT/$target.log" | head -1)
    cpu=$(sed -n 's/^cpu-seconds: //p' "$OUT/$target.log" | tail -1 | awk '{ printf "%d", $1 + $2 + 0.5 }')
    corpus=$(find "$OUT/$target.corpus" -type f | wc -l)
    findings=$(find "$OUT/$target.findings" -type f -not -name "slow-unit-*" | wc -l)
    rate=$((${runs:-0} / (MINUTES * 60)))
    cpuRate=$([ "${cpu:-0}" -gt 0 ] && echo $((${runs:-0} / cpu)) || echo "?")
    echo "$target: status $status, ${runs:-?} executions in $MINUTES min ($rate/s; ${cpu:-?} processor s," \
        "$cpuRate/processor s), seed $seed, corpus $corpus, slowest input ${seconds:-?} s, findings $findings"
    [ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
}

# Targets start in the order given, a new one when the earliest of the JOBS running has ended (they
# all run equally long); the figures come in that order too.
failed=0
pids=()
statuses=()
next=0
for i in "${!targets[@]}"; do
    while [ $((i - next)) -ge "$JOBS" ]; do
        status=0
        wait "${pids[$next]}" || status=$?
        statuses[next]=$status
        next=$((next + 1))
    done
    run "${targets[$i]}" &
    pids[i]=$!
done
for i in "${!targets[@]}"; do
    if [ "$i" -ge "$next" ]; then
        status=0
        wait "${pids[$i]}" || status=$?
        statuses[i]=$status
    fi
    report "${targets[$i]}" "${statuses[$i]}" || failed=1
done
exit $failed
