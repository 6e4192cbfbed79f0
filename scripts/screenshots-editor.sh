#!/usr/bin/env bash
# scripts/screenshots-editor.sh OUTDIR [BUILD_DIR]
# Screenshots of the picture editor with a picture, the filter gallery and
# some tool dialogs, in English and in Arabic, under a virtual X display.
# Needs xvfb-run (scripts/packages.d/client.txt) and the test build.
set -euo pipefail
out="${1:?usage: scripts/screenshots-editor.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
tests="$build/tests/client/imagectrl/client_imagectrl_tests"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
PRISMARA_EDITOR_SHOTS="$out" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1280x800x24" "$tests" --gtest_filter='EditorScreenshots.*'
ls "$out"
