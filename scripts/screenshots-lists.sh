#!/usr/bin/env bash
# scripts/screenshots-lists.sh OUTDIR [BUILD_DIR]
# Saves pictures of the code list editor, the value lists, the employee list
# and the employee window, in English and in Arabic, as PNG files in OUTDIR:
# the lists tests open each window against the real server and grab it, on
# a virtual X screen when xvfb-run is there, else offscreen.
set -euo pipefail
out="${1:?usage: scripts/screenshots-lists.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
run=(env QT_QPA_PLATFORM=offscreen)
if command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb)
fi
PRISMARA_LISTS_SHOTS="$out" ASAN_OPTIONS=detect_leaks=0 \
  "${run[@]}" "$build/tests/client/lists/client_lists_tests" --gtest_filter='ListsScreenshots.*'
ls "$out"
