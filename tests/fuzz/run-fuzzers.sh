#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for a set time each, starting from the
# seed corpus in the tree; what the fuzzer finds new goes to <build>/fuzz-corpus,
# crash inputs to <build>/fuzz-artifacts. Prints each target's speed and fails when
# any target found a crash. FUZZ_JOBS targets (default: the number of cores) run at
# a time. FUZZ_SEED fixes libFuzzer's random seed (0, the default, picks a new one
# each run): with a fresh corpus the same seed tries the same inputs in the same order,
# so a finding of a short run is found again by a longer one anywhere.
#   run-fuzzers.sh <fuzz build folder> <seconds per target> [target ...]
set -uo pipefail
build=${1:?fuzz build folder}
seconds=${2:-60}
seeds="$(cd "$(dirname "$0")" && pwd)/corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The leaks of system libraries that CI leaves out (fontconfig's caches behind text drawing).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/../.." && pwd)/.ci/lsan.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen
export OPENCV_LOG_LEVEL=SILENT
mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"
failed=()
shopt -s nullglob
if [ $# -gt 2 ]; then
    programs=()
    for name in "${@:3}"; do programs+=("$build/fuzz/Fuzz$name"); done
else
    programs=("$build"/fuzz/Fuzz*)
fi
if [ ${#programs[@]} -eq 0 ]; then
    echo "no fuzz programs in $build/fuzz" >&2
    exit 1
fi
jobs=${FUZZ_JOBS:-$(nproc)}
run_one() {
    local program=$1 name corpus log
    name=$(basename "$program")
    name=${name#Fuzz}
    corpus="$build/fuzz-corpus/$name"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus"
    rm -f "$log.status"
    # A single input may take a few seconds (large pictures); longer counts as a hang.
    "$program" -seed="${FUZZ_SEED:-0}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" "$seeds/$name" >"$log" 2>&1
    echo $? >"$log.status"
}
# Up to `jobs` targets at a time; results are read back in order below.
running=0
for program in "${programs[@]}"; do
    run_one "$program" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
for program in "${programs[@]}"; do
    name=$(basename "$program")
    name=${name#Fuzz}
    log="$build/fuzz-logs/$name.log"
    status=$(cat "$log.status" 2>/dev/null || echo 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    if [ $status -eq 0 ]; then
        printf '%-16s clean  %8s runs  %6s exec/s\n' "$name" "${runs:-?}" "${speed:-?}"
    else
        printf '%-16s FAILED (exit %d), see %s\n' "$name" $status "$log"
        grep -m 6 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY|fuzz check failed|Test unit written' \
            "$log" | sed 's/^/    /'
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz targets with findings: ${failed[*]}"
    exit 1
fi
