#!/usr/bin/env bash
# Installs the Debian packages that are missing, without questions (apt-get, through sudo when not root).
# Usage: scripts/install-deps.sh [--tests | --package]
#   (none)     what building the two programs and tia needs
#   --tests    also what the tests and benchmarks use
#   --package  also what building the Debian package needs
set -euo pipefail

packages=(g++ make cmake ninja-build pkg-config qt6-base-dev libgtest-dev libgmock-dev fonts-arphic-uming
  fonts-liberation2 libcli11-dev nlohmann-json3-dev)
# Qt's translation tools (lupdate, lrelease and their CMake functions) and the toolkit's own translations,
# which the programs load for the language they show.
packages+=(qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# PNG sheets: read with libspng and ISA-L's inflate, written with libdeflate.
packages+=(libspng-dev zlib1g-dev libdeflate-dev libisal-dev)
# tia show hashes each tile's colours with xxHash.
packages+=(libxxhash-dev)
# The windows read their frame's extents from the X server.
packages+=(libxcb1-dev)
case "${1:-}" in
  "") ;;
  --tests)
    # An independent BMP reader for the round-trip checks, and Google Benchmark.
    packages+=(python3 python3-pil libbenchmark-dev)
    # tia's diff and merge drivers are tested in real git repositories.
    packages+=(git)
    # A real X server with a small window manager for the focus tests.
    packages+=(xvfb xauth openbox xdotool x11-utils)
    # The grid read over the desktop's accessibility bus, on a session bus of its own.
    packages+=(dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
    # The checks of the installed desktop files, the MIME type and the Debian package.
    packages+=(desktop-file-utils appstream shared-mime-info xdg-utils dpkg-dev lintian file libglib2.0-bin)
    # The fuzz targets: clang's libFuzzer and its sanitizer runtimes.
    packages+=(clang libclang-rt-14-dev)
    ;;
  --package)
    # What CPack's Debian generator runs: dpkg-shlibdeps, and file to find the binaries.
    packages+=(dpkg-dev file)
    ;;
  *)
    echo "usage: $0 [--tests | --package]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
