#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The scoring of renderer/compare/side_by_side.sh, shared with the other
# comparisons (web/bench/fidelity.sh). Sourced, it defines
#   small PICTURE OUT           flattened on white, a white border, trimmed,
#                               256 x 256, blurred: what the scores compare
#   small_noborder PICTURE OUT  the same without the border
#   score SMALL REF_SMALL       1 - normalised RMSE of two small pictures
#                               (1 is identical), or "-" when either is missing
# Run, it scores one picture against a reference one:
#   bash renderer/compare/score.sh PICTURE.png REFERENCE.png
small() {
  convert "$1" -background white -alpha remove -alpha off -bordercolor white -border 2 \
    -fuzz 2% -trim +repage -resize '256x256!' -blur 0x2 "$2" 2>/dev/null
}
small_noborder() {
  convert "$1" -background white -alpha remove -alpha off -fuzz 2% -trim +repage \
    -resize '256x256!' -blur 0x2 "$2" 2>/dev/null
}
score() {
  [ -s "$1" ] && [ -s "$2" ] || { echo -; return; }
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p' | awk '{ printf "%.3f", 1 - $1 }'
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  [ $# = 2 ] || { echo "usage: bash $0 PICTURE.png REFERENCE.png" >&2; exit 2; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  small "$1" "$tmp/a.png"
  small "$2" "$tmp/b.png"
  score "$tmp/a.png" "$tmp/b.png"
  echo
fi
