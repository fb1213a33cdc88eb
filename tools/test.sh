#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the normal build's
# suite (warnings are errors under CI), the Windows cross build with its
# tests under Wine, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/setup.sh

preset=dev
[[ ${CI:-} == true ]] && preset=ci
step() { printf '\n== %s\n' "$*"; }

step "build and test ($preset)"
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"

step "Windows: cross build, installer and tests under Wine (windows)"
cmake --preset windows
cmake --build --preset windows
# Without Wine the build leaves out the tests that need it (under CI its
# configuration fails instead: they must run there).
if ! command -v wine >/dev/null 2>&1 && ! [[ -x /usr/lib/wine/wine64 ]]; then
    echo "windows: SKIP the tests under Wine: wine is not installed (apt-get install wine64 wine)"
fi
ctest --preset windows -j "$(nproc)"

step "build and test under sanitizers"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

step "fuzz"
bash tools/fuzz.sh
