#!/usr/bin/env bash
# The number reader's fuzzing rate, for comparing trees (say main and a
# branch, each with its "fuzz" preset built in build/fuzz): runs each tree's
# fuzz_text_to_number from a copy of its own committed corpus with its own
# dictionary, pinned to one core, for a fixed time, the trees taking turns,
# and prints the inputs a second of every run. Figures only; no verdict.
#
#   bash fuzz/rate.sh [--core N] [--seconds S] [--runs R] TREE...
#
# Defaults: core 1, 20 s, 5 runs of each tree; -seed=1 and the options of
# tools/fuzz.sh (inputs of at most 1024 bytes, leak detection on).
set -euo pipefail

core=1 seconds=20 runs=5 trees=()
while (($# > 0)); do
    case $1 in
    --core) core=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) trees+=("$1"); shift ;;
    esac
done
((${#trees[@]} > 0)) || trees=("$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in $(seq "$runs"); do
    for tree in "${trees[@]}"; do
        rm -rf "$work/corpus" && mkdir "$work/corpus"
        cp -R "$tree/fuzz/corpus/text_to_number/." "$work/corpus/"
        status=0
        taskset -c "$core" "$tree/build/fuzz/fuzz/fuzz_text_to_number" -seed=1 -max_total_time="$seconds" \
            -max_len=1024 -dict="$tree/fuzz/number_text.dict" -print_final_stats=1 -timeout=10 \
            -rss_limit_mb=2048 -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1 || status=$?
        units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        echo "$tree run $run: $((${units:-0} / seconds)) a second (status $status, load $(cut -d' ' -f1 /proc/loadavg))"
    done
done
