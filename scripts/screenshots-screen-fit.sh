#!/usr/bin/env bash
# scripts/screenshots-screen-fit.sh OUTDIR [BUILD_DIR]
# Pictures of the main window on a 1366 x 768 screen, in English and Arabic,
# taken by the screen-fit test against the real server program: every work
# window open, the data-entry form maximised and not, the employee form.
set -euo pipefail
out="${1:?usage: scripts/screenshots-screen-fit.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
PRISMARA_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1366x768x24" \
  "$build/tests/client/app/client_app_tests" --gtest_filter='ScreenFit.*'
ls "$out"/fit-*.png
