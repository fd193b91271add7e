#!/usr/bin/env bash
# Builds the BMP and archive fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for the given number of seconds (default 60) on the fixtures.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${TMPDIR:-/tmp}/korrabin-fuzz
mkdir -p "$out/corpus"
cp tests/raster/fixtures/*.bmp "$out/corpus/"
# A 4 MiB pixel limit keeps each input fast; the limit's own checks are the same code at any value.
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -DKORRABIN_MAX_PIXEL_BYTES=4194304 \
  -Iraster -Ieditor tests/fuzz/bmp_fuzz.cpp raster/errors.cpp raster/streams.cpp raster/pixelformat.cpp \
  raster/image.cpp raster/bmpcodec.cpp raster/blit.cpp raster/bitmap.cpp \
  raster/gdi.cpp raster/canvas.cpp editor/tiles.cpp editor/filesig.cpp -o "$out/bmp_fuzz"
"$out/bmp_fuzz" "$out/corpus" -artifact_prefix="$out/" -max_total_time="${1:-60}" -rss_limit_mb=2048 -max_len=4096
