#!/usr/bin/env bash
# scripts/screenshots-options.sh OUTDIR [BUILD_DIR]
# Pictures of every page of the program options dialog, in English and in
# Arabic, taken under a virtual display against a real server, with SANE's
# test scanners listed. Needs xvfb-run and a test build.
set -euo pipefail
out="${1:?usage: scripts/screenshots-options.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export ASAN_OPTIONS=detect_leaks=0
PRISMARA_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/client/app/client_app_tests" --gtest_filter='OptionsDialog.Screenshots'
echo "screenshots in $out"
