#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and, for each target:
#   1. runs every committed input in fuzz/corpus/<target>/ at its full length;
#   2. fuzzes for the given time, starting from a copy of that corpus in
#      <build>/runs/<target>/, so a run never writes into the repository.
# Exits non-zero when any target fails, after printing the failing inputs and
# how to replay them. Logs stay in <build>/runs/<target>/.
#
#   bash tools/fuzz.sh                            60 s per target on one core (CI)
#   bash tools/fuzz.sh --jobs 4 --seconds 3600    an hour per target on four cores
#   bash tools/fuzz.sh --seconds 600 drill        one target
#
# FUZZ_SECONDS and FUZZ_JOBS set the same as --seconds and --jobs; FUZZ_BUILD
# names another build folder of the preset (default build/fuzz). With more
# than one job the fuzzer runs in libFuzzer's fork mode: that many processes
# share one corpus, and the run stops at the first finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build/fuzz}
targets=()
while (($# > 0)); do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1 (try --help)" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[[ $seconds =~ ^[0-9]+$ && $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: --seconds and --jobs take whole numbers" >&2; exit 2; }
((${#targets[@]} > 0)) || targets=(text_to_number drill)
# text_to_number: long enough for digit runs past the 800 digits TextToNumber
# keeps (the committed corpus holds longer ones, run whole in step 1); drill:
# a run of a few dozen problems.
declare -A max_len=([text_to_number]=1024 [drill]=1024)

cmake --preset fuzz -B "$build"
cmake --build "$build"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
    [[ -n ${max_len[$target]:-} ]] || { echo "fuzz: no target $target (${!max_len[*]})" >&2; exit 2; }
    binary=$build/fuzz/fuzz_$target
    work=$build/runs/$target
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
    echo "fuzz: $target: ${#committed[@]} committed inputs pass; fuzzing for ${seconds}s with $jobs job(s)"
    fuzzing=(-max_total_time="$seconds" -max_len="${max_len[$target]}" -dict=fuzz/number_text.dict
             -print_final_stats=1)
    ((jobs > 1)) && fuzzing+=(-fork="$jobs")
    started=$(date +%s)
    if "$binary" "${common[@]}" "${fuzzing[@]}" "$work/corpus" >"$work/fuzz.log" 2>&1; then
        if ((jobs > 1)); then  # fork mode: the last status line counts the runs of all jobs
            runs=$(grep -o '^#[0-9]*' "$work/fuzz.log" | tail -n 1 | tr -d '#')
        else
            runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
        fi
        elapsed=$(($(date +%s) - started))
        rate=$((${runs:-0} / (elapsed > 0 ? elapsed : 1)))
        echo "fuzz: $target: no finding in ${runs:-?} runs over ${elapsed}s ($rate a second, $jobs job(s))"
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
