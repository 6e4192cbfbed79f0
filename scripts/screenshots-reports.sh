#!/usr/bin/env bash
# scripts/screenshots-reports.sh OUTDIR [BUILD_DIR]
# Pictures of the audit log viewer, the report window and the printed log
# (PDF pages as PNG), in English and in Arabic, taken under a virtual
# display against a real server. Needs xvfb-run, pdftoppm and a test build.
set -euo pipefail
out="${1:?usage: scripts/screenshots-reports.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export ASAN_OPTIONS=detect_leaks=0
PRISMARA_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
  "$build/tests/client/app/client_app_tests" --gtest_filter='ReportScreens.*'
for pdf in "$out"/*.pdf; do
  pdftoppm -r 80 -f 1 -l 1 -png "$pdf" "${pdf%.pdf}-page"
done
echo "screenshots in $out"
