#!/usr/bin/env bash
# scripts/screenshots-card-print.sh OUTDIR [BUILD_DIR]
# Pictures of card printing from the data-entry form, in English and Arabic,
# taken under a virtual display by the printing tests against the real server
# program and the private CUPS PDF queue: the form with a photo and its card
# preview, the design chooser, the two selected cards in the report window,
# the admin print password box, and the card as the queue printed it.
set -euo pipefail
out="${1:?usage: scripts/screenshots-card-print.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export PRISMARA_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb
cd "$build"
xvfb-run -a -s "-screen 0 1366x768x24" \
  ctest -R 'cups_start|client_records_printing_tests|cups_stop' --output-on-failure
ls "$out"/card-*.png
