#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that examples/render_file, drawing through libzora_render, makes
# the pictures emfhost render makes of the same files: the same SVG bytes,
# and a PNG of the same pixels.
#
#   render_file_match.sh EMFHOST RENDER_FILE FILE...
set -euo pipefail
emfhost=$1 render_file=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "render_file_match: $*" >&2; exit 1; }

# Two PNGs of the same pixels, when their bytes differ only in how they
# are packed: ImageMagick's count of differing pixels is 0.
same_pixels() {
  command -v compare > /dev/null || return 1
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

for f in "$@"; do
  stem=$tmp/$(basename "$f" .emf)
  "$render_file" "$f" "$stem.lib" > /dev/null || fail "render_file $f failed"
  "$emfhost" render "$f" -o "$stem.tool.svg" 2> /dev/null || fail "emfhost render $f -o .svg failed"
  "$emfhost" render "$f" -o "$stem.tool.png" 2> /dev/null || fail "emfhost render $f -o .png failed"
  cmp -s "$stem.lib.svg" "$stem.tool.svg" || fail "$f: the SVG differs from emfhost render's"
  if ! cmp -s "$stem.lib.png" "$stem.tool.png"; then
    same_pixels "$stem.lib.png" "$stem.tool.png" || fail "$f: the PNG's pixels differ from emfhost render's"
  fi
done
echo "render_file draws as emfhost render does ($# file(s))"
