#!/usr/bin/env bash
# scripts/screenshots-lists.sh OUTDIR [BUILD_DIR]
# Saves pictures of the code list editor, the value lists and the employee
# list, in English and in Arabic, as PNG files in OUTDIR: the lists tests
# open each window against the real server and grab it offscreen.
set -euo pipefail
out="${1:?usage: scripts/screenshots-lists.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
PRISMARA_LISTS_SHOTS="$out" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
  "$build/tests/client/lists/client_lists_tests" --gtest_filter='ListsScreenshots.*'
ls "$out"
