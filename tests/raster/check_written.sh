#!/bin/sh
# Has our writer write BMP files of every depth, then reads them with PIL and compares pixels.
#   check_written.sh PATH_TO_bmp_write_samples
py=/usr/bin/python3
if [ ! -x "$py" ] || ! "$py" -c 'import PIL' 2>/dev/null; then
    echo "Skipped: $py with PIL is missing (Debian package python3-pil); no independent reader to compare with."
    exit 77
fi
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
"$1" "$out" || exit 1
"$py" "$(dirname "$0")/check_written.py" "$out"
