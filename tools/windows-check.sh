#!/usr/bin/env bash
# Cross-builds the standard-C++ libraries (runtime/, logic/) and their
# GoogleTest suites for 64-bit Windows with MinGW-w64 (posix threads, linked
# statically), and runs the suites under Wine when Wine is installed.
#
#   bash tools/windows-check.sh [BUILD-FOLDER]     # default: build/windows
#
# Needs the Debian packages g++-mingw-w64-x86-64-posix (in mingw-w64) and
# googletest (its sources, which libgtest-dev brings); wine64 to run the
# tests. Without the compilers or the GoogleTest sources it says so and
# stops; without Wine it builds the test programs and says it did not run
# them. The program itself (Qt) is not built: Debian has no Qt for MinGW.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source_dir=$PWD
out=$(realpath -m "${1:-build/windows}")

say() { printf 'windows-check: %s\n' "$*"; }

triple=x86_64-w64-mingw32
cxx=$(command -v $triple-g++-posix || true)
cc=$(command -v $triple-gcc-posix || true)
windres=$(command -v $triple-windres || true)
if [[ -z $cxx || -z $cc || -z $windres ]]; then
    say "SKIP: no MinGW-w64 compilers with posix threads ($triple-g++-posix); apt-get install mingw-w64"
    exit 0
fi
gtest_src=/usr/src/googletest
if [[ ! -f $gtest_src/CMakeLists.txt ]]; then
    say "SKIP: no GoogleTest sources in $gtest_src; apt-get install googletest"
    exit 0
fi
# Debian's wine64 package puts its loader off PATH; the wine package adds
# /usr/bin/wine.
wine=$(command -v wine || command -v wine64 || true)
[[ -z $wine && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64

mkdir -p "$out"
toolchain=$out/mingw-w64.cmake
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple $out/gtest)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One self-contained .exe each: no libstdc++/libwinpthread DLLs to copy.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
EOF
if [[ -n $wine ]]; then
    echo "set(CMAKE_CROSSCOMPILING_EMULATOR $wine)" >>"$toolchain"
fi

say "GoogleTest for MinGW, from $gtest_src"
cmake -S "$gtest_src" -B "$out/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out/gtest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >"$out/gtest-configure.log"
cmake --build "$out/gtest-build" >"$out/gtest-build.log"
cmake --install "$out/gtest-build" >"$out/gtest-install.log"

say "runtime and logic libraries and their tests"
# Tests are listed when ctest runs (PRE_TEST), through Wine, not at build time.
cmake -S "$source_dir" -B "$out/project" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJIAJIAN_WITH_QT=OFF -DJIAJIAN_WERROR=ON -DBUILD_TESTING=ON \
    -DCMAKE_PREFIX_PATH="$out/gtest" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >"$out/project-configure.log"
cmake --build "$out/project" --target runtime_tests logic_tests

for exe in runtime_tests logic_tests; do
    file "$out/project/tests/${exe%_tests}/$exe.exe" 2>/dev/null || true
done

if [[ -z $wine ]]; then
    say "SKIP: wine is not installed, so runtime_tests.exe and logic_tests.exe were built but not run; apt-get install wine64 to run them"
    exit 0
fi

say "running the tests under $wine"
export WINEDEBUG=-all WINEPREFIX=$out/wineprefix
# Set the prefix up before ctest lists the tests: the first start of Wine
# takes longer than GoogleTest's discovery allows.
"$wine" wineboot --init >"$out/wineboot.log" 2>&1 || true
wineserver=$(command -v wineserver || true)
[[ -z $wineserver && -x $(dirname "$wine")/wineserver ]] && wineserver=$(dirname "$wine")/wineserver
if [[ -n $wineserver ]]; then
    "$wineserver" --wait
    # One Wine server for all the test processes (each would start its own
    # and take seconds); stopped again when this script ends.
    "$wineserver" --persistent
    trap '"$wineserver" --kill' EXIT
    # Start Wine's own background processes now, away from ctest's output
    # pipes, which they would otherwise hold open.
    "$wine" "$out/project/tests/runtime/runtime_tests.exe" --gtest_list_tests >/dev/null 2>&1 </dev/null || true
fi
ctest --test-dir "$out/project" -L '^(runtime|logic)$' --output-on-failure -j "$(nproc)"
