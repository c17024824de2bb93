#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# compare_pictures.sh: draws every metafile of a corpus with two builds of
# emfhost and says where the pictures differ.
#
#   scripts/compare_pictures.sh OLD_BIN NEW_BIN WORKDIR [CORPUS [EMFHOST_OPTIONS...]]
#
# Each build draws each CORPUS/**/*.emf (default ../shared/corpus) to PNG,
# SVG (text elements), SVG with glyph outlines and PDF, into WORKDIR/old and
# WORKDIR/new; the old build's pictures are kept and drawn again only when
# WORKDIR/old is missing. What is compared:
#   PNG   every pixel (ImageMagick's compare -metric AE must be 0);
#   SVG   the bytes, or when they differ the pixels rsvg-convert draws;
#   PDF   the pages drawn by pdftoppm, pixel by pixel;
#   also  the exit code and the list of what was not drawn faithfully (-v),
#         which names the area shown.
# EMFHOST_OPTIONS (--dpi 300, say) go to every render. A build's bin folder
# copied elsewhere finds its libraries through LD_LIBRARY_PATH, set to the
# folder itself. Exits 0 when nothing differs.
set -u

if [ $# -lt 3 ]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old_bin=$(cd "$1" && pwd)
new_bin=$(cd "$2" && pwd)
work=$3
corpus=${4:-$(dirname "$0")/../../shared/corpus}
shift $(($# < 4 ? $# : 4))
options=("$@")
for tool in compare rsvg-convert pdftoppm; do
  command -v "$tool" >/dev/null || { echo "needs $tool (imagemagick, librsvg2-bin, poppler-utils)" >&2; exit 2; }
done
mkdir -p "$work"

# render BIN DIR: every picture of the corpus, by its path in the corpus.
render() {
  local bin=$1 dir=$2 file rel out
  while IFS= read -r -d '' file; do
    rel=${file#"$corpus"/}
    out=$dir/${rel%.emf}
    mkdir -p "$(dirname "$out")"
    for kind in png svg pdf outlines.svg; do
      local args=()
      [ "$kind" = outlines.svg ] && args=(--svg-outlines)
      # The messages name the output: without its folder they compare.
      LD_LIBRARY_PATH=$bin "$bin/emfhost" render -v "${args[@]}" "${options[@]}" "$file" -o "$out.$kind" \
        2>"$out.$kind.err"
      echo "exit $?" >>"$out.$kind.err"
      sed "s|$dir/||g" "$out.$kind.err" >"$out.$kind.notes" && rm "$out.$kind.err"
    done
  done < <(find "$corpus" -name '*.emf' -print0 | sort -z)
}

if [ ! -d "$work/old" ]; then
  echo "drawing with $old_bin"
  render "$old_bin" "$work/old"
fi
rm -rf "$work/new"
echo "drawing with $new_bin"
render "$new_bin" "$work/new"

# same_pixels A B: both PNGs exist and no pixel differs (both missing is the same too).
same_pixels() {
  [ ! -e "$1" ] && [ ! -e "$2" ] && return 0
  [ -e "$1" ] && [ -e "$2" ] || return 1
  local ae
  ae=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [ "$ae" = 0 ]
}

differ=0 pictures=0 redrawn=0
report() { echo "DIFFERS $1"; differ=$((differ + 1)); }
while IFS= read -r -d '' notes; do
  out=${notes%.notes}
  rel=${out#"$work/old/"}
  new=$work/new/$rel
  pictures=$((pictures + 1))
  cmp -s "$notes" "$new.notes" || report "$rel: notes or exit code ($(diff "$notes" "$new.notes" | head -3 | tr '\n' ' '))"
  case $rel in
    *.png) same_pixels "$out" "$new" || report "$rel: pixels" ;;
    *.svg)
      if { [ -e "$out" ] || [ -e "$new" ]; } && ! cmp -s "$out" "$new"; then
        redrawn=$((redrawn + 1))
        rsvg-convert -b white -o "$out.drawn.png" "$out" 2>/dev/null
        rsvg-convert -b white -o "$new.drawn.png" "$new" 2>/dev/null
        same_pixels "$out.drawn.png" "$new.drawn.png" || report "$rel: drawn by rsvg-convert"
      fi ;;
    *.pdf)
      rm -f "$out".page-*.png "$new".page-*.png
      [ -e "$out" ] && pdftoppm -r 72 -png "$out" "$out.page" 2>/dev/null
      [ -e "$new" ] && pdftoppm -r 72 -png "$new" "$new.page" 2>/dev/null
      pages_old=$(cd "$(dirname "$out")" && ls "$(basename "$out")".page-*.png 2>/dev/null | wc -l)
      pages_new=$(cd "$(dirname "$new")" && ls "$(basename "$new")".page-*.png 2>/dev/null | wc -l)
      if [ "$pages_old" != "$pages_new" ]; then
        report "$rel: $pages_old pages, now $pages_new"
      else
        for page in "$out".page-*.png; do
          [ -e "$page" ] || continue
          same_pixels "$page" "$new${page#"$out"}" || report "$rel: ${page#"$out".} drawn by pdftoppm"
        done
      fi ;;
  esac
done < <(find "$work/old" -name '*.notes' -print0 | sort -z)

echo "$pictures pictures compared ($redrawn SVGs not byte-identical, compared as drawn); $differ differences"
[ "$differ" = 0 ]
