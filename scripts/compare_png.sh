#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# compare_png.sh: draws every metafile of a corpus to PNG with two builds of
# emfhost (each with its own libraries) and lists the pictures whose pixels
# differ, with the area each build says it showed (-v).
#
#   scripts/compare_png.sh OLD_BIN NEW_BIN [CORPUS] [EMFHOST_OPTIONS...]
#
# A build's bin folder copied elsewhere finds its libraries through
# LD_LIBRARY_PATH, set here to the folder itself. Exits 0 when no pixel
# differs (ImageMagick's compare -metric AE is 0 for every picture).
set -u
if [ $# -lt 2 ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old_bin=$(cd "$1" && pwd)
new_bin=$(cd "$2" && pwd)
corpus=${3:-$(dirname "$0")/../../shared/corpus}
shift $(($# < 3 ? $# : 3))
command -v compare > /dev/null || { echo "needs compare (imagemagick)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# draw BIN FILE OUT: the picture, and the area -v names, on standard output.
draw() {
  LD_LIBRARY_PATH=$1 "$1/emfhost" render -v "${@:4}" "$2" -o "$3" 2>&1 >/dev/null |
    sed -n 's/^area: //p'
}

pictures=0 changed=0
while IFS= read -r -d '' file; do
  pictures=$((pictures + 1))
  old_area=$(draw "$old_bin" "$file" "$work/old.png" "$@")
  new_area=$(draw "$new_bin" "$file" "$work/new.png" "$@")
  if [ ! -e "$work/old.png" ] && [ ! -e "$work/new.png" ]; then continue; fi
  ae=$(compare -metric AE "$work/old.png" "$work/new.png" null: 2>&1) || true
  if [ "$ae" != 0 ]; then
    changed=$((changed + 1))
    echo "CHANGED ${file#"$corpus"/}: $ae pixels (area ${old_area:-frame, as before} -> ${new_area:-?})"
  fi
  rm -f "$work/old.png" "$work/new.png"
done < <(find "$corpus" -name '*.emf' -print0 | sort -z)
echo "$pictures files, $changed PNGs changed"
[ "$changed" = 0 ]
