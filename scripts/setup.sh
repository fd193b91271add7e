#!/usr/bin/env bash
# Installs the Debian packages that are missing, then builds into build/.
# Usage: scripts/setup.sh [--tests | --package]   (--tests also installs what the tests and benchmarks
# use, and builds the benchmarks; --package what building the Debian package needs)
set -euo pipefail
cd "$(dirname "$0")/.."

# libxcb1-dev: the windows read their frame's extents from the X server.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev fonts-arphic-uming
  fonts-liberation2 libcli11-dev nlohmann-json3-dev)
benchmarks=OFF
if [ "${1:-}" = "--tests" ]; then
  # An independent BMP reader for the round-trip checks, and Google Benchmark.
  packages+=(python3 python3-pil libbenchmark-dev)
  # A real X server with a small window manager for the focus tests.
  packages+=(xvfb xauth openbox xdotool x11-utils)
  # The checks of the installed desktop files, the MIME type and the Debian package.
  packages+=(desktop-file-utils appstream shared-mime-info xdg-utils dpkg-dev lintian file libglib2.0-bin)
  # The fuzz targets: clang's libFuzzer and its sanitizer runtimes.
  packages+=(clang libclang-rt-14-dev)
  benchmarks=ON
fi
if [ "${1:-}" = "--package" ]; then
  # What CPack's Debian generator runs: dpkg-shlibdeps, and file to find the binaries.
  packages+=(dpkg-dev file)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORRABIN_WERROR=ON -DKORRABIN_BENCHMARKS=$benchmarks
cmake --build build
