#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, ASan, UBSan) in build-fuzz and runs each for
# SECONDS (default 60), one after another at the lowest priority, on the corpus kept in
# fuzz/corpus/<harness>/ (seeded from fuzz/seeds/<harness>/). Prints per harness the
# executions, the coverage reached and any crash; crashing inputs land in fuzz/crashes/.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     e.g. scripts/fuzz.sh 600 fuzz_binary_plist
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=(fuzz_binary_plist fuzz_tool_output fuzz_export_report fuzz_record_files
               fuzz_network_input fuzz_photos_database)
fi

if [ ! -f build-fuzz/CMakeCache.txt ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVANE_FUZZ=ON -DORVANE_WITH_UI=OFF -DBUILD_TESTING=OFF >/dev/null
fi
nice ninja -C build-fuzz -j2 "${harnesses[@]}" >/dev/null

mkdir -p build-fuzz/logs fuzz/crashes
# The readers under test write their inputs to files: keep those off the disk.
export TMPDIR=/dev/shm
status=0
printf '%-24s %10s %8s %7s %7s %s\n' harness execs exec/s edges features outcome
for harness in "${harnesses[@]}"; do
    corpus=fuzz/corpus/$harness
    mkdir -p "$corpus"
    log=build-fuzz/logs/$harness.log
    outcome=ok
    # A hang is an input that takes over a second (64 KB is the largest input tried). On a
    # machine busy with other work a fast input can take that long too, so the run stops
    # only at ten seconds and reports the slow inputs it met (>1 s) for timing on their own.
    nice -n 19 "build-fuzz/bin/$harness" "$corpus" "fuzz/seeds/$harness" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=10 -report_slow_units=1 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="fuzz/crashes/$harness-" >"$log" 2>&1 || { outcome="FAILED: see $log"; status=1; }
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    crash=$(sed -n 's/.*Test unit written to //p' "$log" | { grep -v -- '-slow-unit-' || true; } | tail -1)
    [ -n "$crash" ] && outcome="CRASH: $crash"
    slow=$(grep -c '^Slowest unit' "$log" || true)
    [ "$slow" -gt 0 ] && outcome="$outcome; slow input(s) to time alone: fuzz/crashes/$harness-slow-unit-*"
    printf '%-24s %10s %8s %7s %7s %s\n' "$harness" "${execs:-?}" "${rate:-?}" "${edges:-?}" "${features:-?}" "$outcome"
done
exit $status
