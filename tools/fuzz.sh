#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and, for each target:
#   1. runs every committed input in fuzz/corpus/<target>/ at its full length;
#   2. fuzzes for FUZZ_SECONDS (default 60) seconds, starting from a copy of
#      that corpus in build/fuzz/runs/<target>/, so a run never writes into
#      the repository.
# Exits non-zero when any target fails, after printing the failing inputs and
# how to replay them. Logs stay in build/fuzz/runs/<target>/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${FUZZ_SECONDS:-60}
targets=(text_to_number drill)
# Long enough for digit runs past the 800 digits TextToNumber keeps, and for
# a drill of a few dozen problems.
declare -A max_len=([text_to_number]=4096 [drill]=1024)

cmake --preset fuzz
cmake --build --preset fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
    binary=build/fuzz/fuzz/fuzz_$target
    work=build/fuzz/runs/$target
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/findings"
    cp -R "fuzz/corpus/$target/." "$work/corpus/"
    common=(-artifact_prefix="$work/findings/" -timeout=10 -rss_limit_mb=2048)

    # 1. The committed inputs, each once: fuzzing cuts inputs to max_len, and
    #    an input that once failed must be run whole.
    mapfile -t committed < <(find "fuzz/corpus/$target" -type f | sort)
    if ! "$binary" "${common[@]}" "${committed[@]}" >"$work/replay.log" 2>&1; then
        input=$(grep -o 'Running: .*' "$work/replay.log" | tail -n 1 | cut -d' ' -f2-)
        echo "fuzz: $target: committed input FAILS: $input" >&2
        grep -A3 'FUZZ CHECK FAILED\|ERROR:\|runtime error' "$work/replay.log" | head -n 12 >&2 || true
        echo "fuzz:   replay: $binary $input   (log: $work/replay.log)" >&2
        failed+=("$target")
        continue
    fi

    # 2. Fuzzing from the copy of the corpus.
    echo "fuzz: $target: ${#committed[@]} committed inputs pass; fuzzing for ${seconds}s"
    if "$binary" "${common[@]}" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -dict=fuzz/number_text.dict -print_final_stats=1 "$work/corpus" >"$work/fuzz.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
        echo "fuzz: $target: no finding in ${runs:-?} runs"
    else
        echo "fuzz: $target: FINDING" >&2
        grep -A3 'FUZZ CHECK FAILED\|ERROR:\|runtime error' "$work/fuzz.log" | head -n 12 >&2 || true
        for input in "$work"/findings/*; do
            [[ -e $input ]] || continue
            echo "fuzz:   failing input: $input" >&2
            echo "fuzz:   replay: $binary $input" >&2
        done
        echo "fuzz:   log: $work/fuzz.log; keep the input as a regression test in fuzz/corpus/$target/" >&2
        failed+=("$target")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "fuzz: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: all targets passed"
