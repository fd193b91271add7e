#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/
# and runs each for SECONDS (default 60) from its committed seeds and earlier findings.
#   tests/fuzz/fuzz.sh [SECONDS] [TARGET...]      targets: bmp archive blit png flagfile (default: all five)
# Environment:
#   FUZZ_PARALLEL=N   run N targets at a time, one process each (default 1)
#   FUZZ_KEEP=DIR     keep the grown corpus in DIR/TARGET (and start from it again next time)
#   FUZZ_MERGE=1      afterwards, minimise the grown corpus into tests/fuzz/corpus/TARGET/ as the next seeds
# Every input that crashes, leaks, hangs or breaks a check is copied to tests/fuzz/regressions/TARGET/, where
# the ordinary tests load it, and the run fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp archive blit png flagfile)
build=${FUZZ_BUILD_DIR:-build-fuzz}
parallel=${FUZZ_PARALLEL:-1}

configure() {
  CC=clang CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORRABIN_FUZZ=ON \
    -DKORRABIN_GUI=OFF -DKORRABIN_TESTS=OFF -DKORRABIN_WERROR=ON "${@:2}" >/dev/null
  cmake --build "$1" --target "${targets[@]/%/_fuzz}"
}
configure "$build"
# The merge times each input in a build with the programs' own pixel limit.
[ "${FUZZ_MERGE:-0}" != 1 ] || configure "$build-full" -DKORRABIN_FUZZ_MAX_PIXEL_BYTES=1073741824

work=$(mktemp -d "${TMPDIR:-/tmp}/korrabin-fuzz.XXXXXX")
# The archive check writes and syncs two files per input; on a disk the sync alone takes a millisecond, so
# the targets' own scratch files go to memory where there is a tmpfs.
scratch_root=$work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=$(mktemp -d /dev/shm/korrabin-fuzz.XXXXXX); fi
trap 'rm -rf "$work" "$scratch_root"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

max_len_of() {
  case $1 in
    bmp) echo 4096 ;;
    archive | png) echo 8192 ;;
    blit | flagfile) echo 1024 ;;
    *) echo "unknown target $1" >&2; exit 2 ;;
  esac
}

# Runs one target; writes its summary line to $work/TARGET/summary and returns its exit status.
run_target() {
  local target=$1 max_len dir corpus status=0
  max_len=$(max_len_of "$target")
  dir=$work/$target
  corpus=${FUZZ_KEEP:+$FUZZ_KEEP/$target}
  corpus=${corpus:-$dir/corpus}
  mkdir -p "$dir/seeds" "$scratch_root/$target" "$corpus"
  [ "$target" != bmp ] || cp tests/raster/fixtures/*.bmp "$dir/seeds/"
  cp tests/fuzz/corpus/"$target"/* "$dir/seeds/" 2>/dev/null || true
  local regressions=tests/fuzz/regressions/$target
  [ ! -d "$regressions" ] || cp "$regressions"/* "$dir/seeds/" 2>/dev/null || true

  # Each log line gets the seconds since the start, so that the rate can be read for any stretch of the run.
  local start=$SECONDS
  { TMPDIR=$scratch_root/$target "$build/tests/fuzz/${target}_fuzz" "$corpus" "$dir/seeds" \
      -artifact_prefix="$dir/" -max_total_time="$seconds" -max_len="$max_len" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 2>&1 || echo "exit status $?"; } |
    while IFS= read -r line; do printf '%d %s\n' $((SECONDS - start)) "$line"; done >"$dir/log"
  status=$(sed -n 's/^[0-9]* exit status //p' "$dir/log")
  status=${status:-0}

  local executions coverage late findings
  executions=$(sed -n 's/^[0-9]* stat::number_of_executed_units: *//p' "$dir/log")
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$dir/log" | tail -1)
  # The rate over the last sixth of the run, from the last progress line before it and the final count.
  late=$(awk -v from=$((seconds * 5 / 6)) -v total="${executions:-0}" -v end="$seconds" '
    $2 ~ /^#[0-9]+$/ && $1 <= from { t = $1; n = substr($2, 2) }
    END { if (t != "" && end > t) printf "%d", (total - n) / (end - t); else printf "?" }' "$dir/log")
  # A minute per input counts as a hang: the slowest input runs in well under a second even under load.
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort)
  echo "$target: ${seconds}s, ${executions:-?} executions ($((${executions:-0} / seconds))/s overall," \
    "${late}/s in the last sixth), ${coverage:-no coverage line}, corpus $(ls "$corpus" | wc -l) files," \
    "exit $status" >"$dir/summary"
  if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    tail -n 60 "$dir/log" >>"$dir/summary"
    mkdir -p "$regressions"
    for f in $findings; do
      cp "$f" "$regressions/" && echo "finding kept as $regressions/$(basename "$f")" >>"$dir/summary"
    done
    touch "$dir/failed"
    return 1
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    # Minimise into the committed seeds: what covers nothing new is left out, and so is any input that the
    # ordinary tests, with the 1 GiB limit rather than the fuzz build's, would take long over (50 ms).
    local merged=$dir/merged kept=0
    mkdir -p "$merged"
    TMPDIR=$scratch_root/$target "$build/tests/fuzz/${target}_fuzz" -merge=1 "$merged" \
      tests/fuzz/corpus/"$target" "$corpus" >"$dir/merge.log" 2>&1
    mkdir -p tests/fuzz/corpus/"$target"
    local f ms
    for f in "$merged"/*; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$max_len" ] || continue
      # libFuzzer says how long the input itself took, without the program's start.
      ms=$(TMPDIR=$scratch_root/$target timeout 60 "$build-full/tests/fuzz/${target}_fuzz" "$f" 2>&1 |
        sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p')
      [ -n "$ms" ] && [ "$ms" -le 50 ] || continue
      cp -n "$f" tests/fuzz/corpus/"$target"/ && kept=$((kept + 1))
    done
    echo "$target: minimised corpus of $(ls "$merged" | wc -l) files, $kept kept in tests/fuzz/corpus/$target/" \
      >>"$dir/summary"
  fi
}

failed=0
names=()
for target in "${targets[@]}"; do
  max_len_of "$target" >/dev/null
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$target" &
  names+=("$target")
done
wait
for name in "${names[@]}"; do
  cat "$work/$name/summary"
  [ ! -e "$work/$name/failed" ] && [ -e "$work/$name/summary" ] || failed=1
done
exit $failed
