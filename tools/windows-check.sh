#!/usr/bin/env bash
# The Windows build and its tests, as tools/test.sh runs them: the cross
# build with MinGW-w64 (jiajian.exe, the installer, the zip) and the tests
# under Wine. The same as
#
#   cmake --preset windows && cmake --build --preset windows && ctest --preset windows
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset windows
cmake --build --preset windows
ctest --preset windows -j "$(nproc)" "$@"
