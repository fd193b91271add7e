#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 -LE xserver
# The tests on a real X server with a window manager: a window manager that is slow to frame a window under
# load has failed the frame check about once in ten runs, so these get three tries.
ctest --test-dir build --output-on-failure -L xserver --repeat until-pass:3

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORRABIN_SANITIZE=ON -DKORRABIN_WERROR=ON
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2 -LE xserver
ctest --test-dir build-asan --output-on-failure -L xserver --repeat until-pass:3

# The fuzz targets, about a minute each on their committed seeds; any finding fails the run.
bash tests/fuzz/fuzz.sh "${FUZZ_SECONDS:-60}"
