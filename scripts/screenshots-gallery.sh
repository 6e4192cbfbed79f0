#!/usr/bin/env bash
# scripts/screenshots-gallery.sh OUTDIR — runs the gallery under Xvfb in both
# languages and saves one PNG per language and page into OUTDIR.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: scripts/screenshots-gallery.sh OUTDIR}"
mkdir -p "$out"
gallery="${PRISMARA_GALLERY:-}"
if [ -z "$gallery" ]; then
  for candidate in "$root/build/test/framework/gallery/PrismaraGallery" \
                   "$root/build/release/framework/gallery/PrismaraGallery"; do
    [ -x "$candidate" ] && gallery="$candidate" && break
  done
fi
if [ -z "$gallery" ]; then
  echo "PrismaraGallery not built; run scripts/build test first" >&2
  exit 1
fi
export ASAN_OPTIONS=detect_leaks=0
for lang in en ar; do
  for page in 0 1 2; do
    file="$out/gallery-$lang-page$page.png"
    xvfb-run -a -s "-screen 0 1024x768x24" \
      "$gallery" --lang "$lang" --page "$page" --screenshot "$file"
    echo "$file"
  done
done
