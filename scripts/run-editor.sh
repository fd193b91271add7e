#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tile-library editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/editor/mosvane
