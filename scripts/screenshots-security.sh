#!/usr/bin/env bash
# scripts/screenshots-security.sh OUTDIR [BUILD_DIR]
# Pictures of the users-and-groups window (inside the main window), the user
# and group editors, the calendar (Gregorian and Hijri) and the table picker,
# in English and in Arabic, taken under a virtual display against a real
# server with a few sample users and tables. PNG files go to OUTDIR.
# Needs xvfb-run (scripts/packages.d/client.txt) and a test build.
set -euo pipefail
out="${1:?usage: scripts/screenshots-security.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export ASAN_OPTIONS=detect_leaks=0
PRISMARA_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/client/app/client_app_tests" --gtest_filter='SecurityScreens.*'
echo "screenshots in $out"
