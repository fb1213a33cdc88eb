#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the normal build's
# suite (warnings are errors under CI), the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, and a bounded run of each fuzz target.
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

step "build and test under sanitizers"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

step "fuzz"
bash tools/fuzz.sh
