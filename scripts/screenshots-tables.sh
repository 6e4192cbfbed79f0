#!/usr/bin/env bash
# scripts/screenshots-tables.sh OUTDIR [BUILD_DIR]
# Runs the "Tables" window test under a virtual display in English and in
# Arabic, saving the designer and migration pages as
# OUTDIR/tables-{designer,migration}-{en,ar}.png and the progress box of a
# large workbook's reading as OUTDIR/tables-reading-{en,ar}.png.
# Needs xvfb-run (scripts/packages.d/client.txt) and a built test tree.
set -euo pipefail
out="${1:?usage: scripts/screenshots-tables.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tests="$build/tests/client/records/client_records_tests"

if [ -z "${DISPLAY:-}" ] || [ -z "${PRISMARA_IN_XVFB:-}" ]; then
  export PRISMARA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$out" "$build"
fi

export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb
for lang in en ar; do
  PRISMARA_SCREENSHOT_DIR="$out" PRISMARA_SCREENSHOT_LANG="$lang" \
    "$tests" --gtest_filter='TablesWindow.*' >/dev/null
done
ls "$out"/tables-*.png
