#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --package
cpack -G DEB --config build/CPackConfig.cmake -B build
deb=$(ls -t build/*.deb | head -n 1)
echo
echo "Built $deb. Install it with:"
echo "  sudo apt install ./$deb"
