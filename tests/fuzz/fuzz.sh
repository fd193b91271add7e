#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/
# and runs each for SECONDS (default 60) on its committed seeds and earlier findings.
#   tests/fuzz/fuzz.sh [SECONDS] [TARGET...]      targets: bmp archive blit png (default: all four)
# Every input that crashes, leaks, hangs or breaks a check is copied to tests/fuzz/regressions/TARGET/, where
# the ordinary tests load it, and the run fails. The grown corpus lives under $TMPDIR and is removed at the
# end; set FUZZ_KEEP=DIR to keep it there (and start from it again next time).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp archive blit png)
build=${FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORRABIN_FUZZ=ON \
  -DKORRABIN_GUI=OFF -DKORRABIN_TESTS=OFF -DKORRABIN_WERROR=ON >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzz}"

work=$(mktemp -d "${TMPDIR:-/tmp}/korrabin-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
for target in "${targets[@]}"; do
  case $target in
    bmp) seeds=(tests/raster/fixtures/*.bmp) max_len=4096 ;;
    archive) seeds=(tests/fuzz/corpus/archive/*) max_len=8192 ;;
    blit) seeds=(tests/fuzz/corpus/blit/*) max_len=1024 ;;
    png) seeds=(tests/fuzz/corpus/png/*) max_len=8192 ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
  esac
  dir=$work/$target
  corpus=${FUZZ_KEEP:+$FUZZ_KEEP/$target}
  corpus=${corpus:-$dir/corpus}
  mkdir -p "$dir/seeds" "$dir/tmp" "$corpus"
  cp "${seeds[@]}" "$dir/seeds/"
  regressions=tests/fuzz/regressions/$target
  [ ! -d "$regressions" ] || cp "$regressions"/* "$dir/seeds/" 2>/dev/null || true

  status=0
  TMPDIR=$dir/tmp "$build/tests/fuzz/${target}_fuzz" "$corpus" "$dir/seeds" -artifact_prefix="$dir/" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    >"$dir/log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$dir/log" | tail -1)
  # A minute per input counts as a hang: the slowest input runs in well under a second even under load.
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort)
  echo "$target: ${seconds}s, ${executions:-?} executions, ${coverage:-no coverage line}, corpus $(ls "$corpus" | wc -l) files, exit $status"
  if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    failed=1
    tail -n 60 "$dir/log"
    mkdir -p "$regressions"
    for f in $findings; do cp "$f" "$regressions/" && echo "finding kept as $regressions/$(basename "$f")"; done
  fi
done
exit $failed
