#!/usr/bin/env bash
# scripts/screenshots-wizard.sh OUTDIR [BUILD_DIR]
# Saves pictures of the card wizard, the card print window and the reports
# they make, in English and in Arabic, drawn on a virtual X display.
set -euo pipefail
out="${1:?usage: scripts/screenshots-wizard.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
PRISMARA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1366x768x24" \
  "$build/tests/client/carddesign/client_carddesign_tests" --gtest_filter='*/CardWindows.*/Sqlite'
ls "$out"
