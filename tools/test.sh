#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the normal build's
# suite (warnings are errors under CI), the Windows cross build with its
# tests under Wine, the browser face (WebAssembly) with its tests under node
# and in Chromium, the same suite under AddressSanitizer and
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

step "browser face: WebAssembly build, its tests under node and in Chromium (web)"
# Outside CI a machine without emscripten skips the step, one without
# Chromium the tests in the browser (labelled web); under CI both must run.
if ! command -v emcc >/dev/null 2>&1; then
    [[ ${CI:-} == true ]] && { echo "web: emscripten is missing under CI (apt-get install emscripten)" >&2; exit 1; }
    echo "web: SKIP the browser face: emscripten is not installed (apt-get install emscripten)"
else
    cmake --preset web
    cmake --build --preset web
    if ! command -v chromium >/dev/null 2>&1 || ! command -v chromedriver >/dev/null 2>&1; then
        [[ ${CI:-} == true ]] && { echo "web: Chromium is missing under CI (apt-get install chromium chromium-driver)" >&2; exit 1; }
        echo "web: SKIP the tests in the browser: chromium or chromedriver is not installed (apt-get install chromium chromium-driver)"
        ctest --preset web -j 4 -LE '^web$'
    else
        ctest --preset web -j 4
    fi
fi

step "build and test under sanitizers"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

step "fuzz"
bash tools/fuzz.sh
