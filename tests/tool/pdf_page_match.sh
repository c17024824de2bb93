#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a PDF page is the frame's physical size (rclFrame, 0.01 mm, at
# 72 points an inch) whatever --dpi, and that its drawing is the PNG's:
# the page rasterised by pdftoppm to the PNG's pixels is close to it
# (loosely: the two are antialiased apart, and text is drawn apart).
#
#   pdf_page_match.sh EMFHOST FILE...
set -euo pipefail
emfhost=$1
shift
for tool in pdfinfo pdftoppm compare convert identify; do
  command -v "$tool" > /dev/null || { echo "needs $tool (poppler-utils, imagemagick): skipped"; exit 0; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "pdf_page_match: $*" >&2; exit 1; }

# distance A B: the root mean square difference of two images, as a share
# of the full range (compare exits 1 when they differ).
distance() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed 's/.*(\(.*\)).*/\1/'; }

# le32 FILE OFFSET: the signed 32-bit little-endian integer there.
le32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

for f in "$@"; do
  want_w=$(awk -v a="$(le32 "$f" 24)" -v b="$(le32 "$f" 32)" 'BEGIN { d = b - a; if (d < 0) d = -d; print d / 2540 * 72 }')
  want_h=$(awk -v a="$(le32 "$f" 28)" -v b="$(le32 "$f" 36)" 'BEGIN { d = b - a; if (d < 0) d = -d; print d / 2540 * 72 }')
  for dpi in 96 300 10; do
    stem=$tmp/$(basename "$f" .emf)-$dpi
    "$emfhost" render --dpi "$dpi" "$f" -o "$stem.pdf" 2> /dev/null || fail "$f: render to PDF at $dpi dpi failed"
    "$emfhost" render --dpi "$dpi" "$f" -o "$stem.png" 2> /dev/null || fail "$f: render to PNG at $dpi dpi failed"
    read -r got_w got_h < <(pdfinfo "$stem.pdf" | awk '/^Page size:/ { print $3, $5 }')
    awk -v a="$got_w" -v b="$want_w" -v c="$got_h" -v d="$want_h" \
      'BEGIN { exit !((a - b) ^ 2 < 1 && (c - d) ^ 2 < 1) }' ||
      fail "$f at $dpi dpi: the page is $got_w x $got_h points, the frame $want_w x $want_h"
    read -r px_w px_h < <(identify -format '%w %h\n' "$stem.png")
    [ "$dpi" = 10 ] && continue  # too few pixels to compare drawings by
    pdftoppm -png -singlefile -scale-to-x "$px_w" -scale-to-y "$px_h" "$stem.pdf" "$stem.page"
    # The root mean square difference of the two made four times smaller:
    # what antialiasing and text placement move by a pixel averages out, a
    # drawing misplaced or missing does not. The page must be at most half
    # as far from the PNG as a blank page is.
    convert "$stem.png" -resize 25% "$stem.small.png"
    convert "$stem.page.png" -resize 25% "$stem.page.small.png"
    convert "$stem.small.png" -fill white -colorize 100% "$stem.blank.png"
    rmse=$(distance "$stem.small.png" "$stem.page.small.png")
    blank=$(distance "$stem.small.png" "$stem.blank.png")
    awk -v e="$rmse" -v b="$blank" 'BEGIN { exit !(2 * e <= b) }' ||
      fail "$f at $dpi dpi: the PDF's page differs from the PNG (RMSE $rmse of the range, a blank page $blank)"
  done
done
