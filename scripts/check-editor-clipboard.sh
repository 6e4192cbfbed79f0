#!/usr/bin/env bash
# scripts/check-editor-clipboard.sh [BUILD_DIR]
# Copies a picture with varied alpha in one running program and pastes it in
# another, under a virtual X display; fails when a pixel or its alpha differs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/test}"
tests="$build/tests/client/imagectrl/client_imagectrl_tests"
QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$tests" --gtest_filter='ClipboardAcrossProcesses.*'
