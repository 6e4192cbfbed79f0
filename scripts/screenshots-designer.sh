#!/usr/bin/env bash
# scripts/screenshots-designer.sh OUTDIR [BUILD_DIR]
# Saves pictures of the card designer with a two-sided design, the element
# dialog and the design properties dialog, in English and in Arabic, as PNG
# files in OUTDIR, drawn on a virtual X display against the real server.
set -euo pipefail
out="${1:?usage: scripts/screenshots-designer.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
PRISMARA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1366x768x24" \
  "$build/tests/client/app/client_app_tests" --gtest_filter='CardDesigner.ScreensInBothLanguages'
ls "$out"
