#!/usr/bin/env bash
# Installs the Debian packages that are missing (scripts/install-deps.sh), then builds into build/.
# Usage: scripts/build.sh [--tests | --package]   (--tests also builds the benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh "$@"

benchmarks=OFF
[ "${1:-}" != "--tests" ] || benchmarks=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORRABIN_WERROR=ON -DKORRABIN_BENCHMARKS=$benchmarks
cmake --build build
