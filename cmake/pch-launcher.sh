#!/bin/sh
# Compiler launcher of the precompiled-header hosts: runs the compile, then
# writes beside a new .gch the checksum ccache hashes in place of the whole
# header (its pch_external_checksum), so a cache hit costs no 200 MB read.
"$@" || exit $?
out="" prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out="$arg"
  prev="$arg"
done
case "$out" in
  *.gch)
    md5sum <"$out" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum" ;;
esac
