#!/usr/bin/env bash
# scripts/screenshots-records.sh OUTDIR [BUILD_DIR]
# Pictures of the data-entry form (moved layout, search panel, found records)
# and of the record log, in English and Arabic, taken under a virtual display
# by the records test against the real server program.
set -euo pipefail
out="${1:?usage: scripts/screenshots-records.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export ASAN_OPTIONS=detect_leaks=0 PRISMARA_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1366x768x24" \
  "$build/tests/client/records/entry/client_records_entry_tests" \
  --gtest_filter='RecordsEntry.AMovedLayoutIsKeptAndTheSearchShows'
ls "$out"/records-*.png
