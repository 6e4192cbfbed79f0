#!/usr/bin/env bash
# scripts/screenshots-monitor.sh OUTDIR [BUILD_DIR]
# Pictures of the terminal setup and of the attendance monitor with punches
# from the ZK simulator, the people's photos and a terminal photo, in
# English and in Arabic, against a real server under a virtual display.
# Needs xvfb-run (scripts/packages.d/client.txt) and a test build.
set -euo pipefail
out="${1:?usage: scripts/screenshots-monitor.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export ASAN_OPTIONS=detect_leaks=0
PRISMARA_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/client/attendance/monitor/client_attendance_monitor_tests" --gtest_filter='MonitorScreens.*'
echo "screenshots in $out"
