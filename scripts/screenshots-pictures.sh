#!/usr/bin/env bash
# scripts/screenshots-pictures.sh OUTDIR — the scanner dialog with a page
# scanned from SANE's test device, the picture viewer and the camera dialog
# (a scripted camera, and none), in both languages, under Xvfb; one PNG each
# in OUTDIR.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: scripts/screenshots-pictures.sh OUTDIR}"
mkdir -p "$out"
shots="$root/build/test/tests/client/imagectrl/shots/PicturesShots"
if [ ! -x "$shots" ]; then
  echo "PicturesShots not built; run scripts/build test first" >&2
  exit 1
fi
export ASAN_OPTIONS=detect_leaks=0
for lang in en ar; do
  for window in scan viewer viewermenu camera nocamera; do
    file="$out/pictures-$window-$lang.png"
    xvfb-run -a -s "-screen 0 1024x768x24" "$shots" --lang "$lang" --window "$window" --out "$file"
    echo "$file"
  done
done
