#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 -LE xserver
# The tests on a real X server with a window manager, one at a time (each starts a server of its own).
ctest --test-dir build --output-on-failure -L xserver

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORRABIN_SANITIZE=ON -DKORRABIN_WERROR=ON
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2 -LE xserver
ctest --test-dir build-asan --output-on-failure -L xserver

# The fuzz targets, a minute each, two at a time, from their committed seeds; any finding fails the run.
FUZZ_PARALLEL=2 bash tests/fuzz/fuzz.sh "${FUZZ_SECONDS:-60}"
