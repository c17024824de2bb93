#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Side-by-side comparison of emfhost render with other programs' pictures of
# the same metafiles. Not a test: it shows where our reading of a metafile
# differs from others', for people to look at.
#
#   [EMFHOST_OPTIONS=...] bash renderer/compare/side_by_side.sh [BUILD_DIR] [OUT_DIR] [CORPUS_DIR]
#
# For each .emf file of CORPUS_DIR (default ../shared/corpus/real beside the
# project) it renders
#   ours      emfhost render FILE -o ours/NAME.png
#   oursvg    emfhost render FILE -o oursvg/NAME.svg, then rsvg-convert to PNG
#   office    soffice --headless --convert-to png          (libreoffice-draw-nogui)
#   emf2svg   emf2svg-conv, then rsvg-convert to PNG       (emf2svg, librsvg2-bin)
# and scores each picture against the office one (the two SVGs drawn by the
# same viewer, so that theirs compare as SVG): all three are flattened on
# white, given a white border and trimmed (the office suite places the
# picture on a white page: trimming removes the page), scaled to 256 x 256,
# blurred (so that anti-aliasing and one-pixel offsets do not count) and
# compared with ImageMagick's compare -metric RMSE; the score is 1 - the
# normalised error (1 is identical). The border makes the trim take off
# white only: without it, a picture whose background fills its canvas is
# trimmed by its background's colour, down to what is drawn on it, while
# the office picture keeps the background. The scores without the border
# (the earlier figures) are printed too, to compare with earlier runs. It
# writes OUT_DIR/index.html with the pictures and scores of every file, and
# prints the median scores. A program that is not installed is left out. The office
# pictures already in OUT_DIR are reused: delete them to convert again.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$here/build}
out=${2:-$build/side-by-side}
corpus=${3:-$here/../shared/corpus/real}
emfhost=$build/bin/emfhost
# EMFHOST_OPTIONS: options for every emfhost render, split at spaces (say
# --emfplus=off, to score a file's GDI records against its EMF+ drawing).
read -r -a render_options <<<"${EMFHOST_OPTIONS:-}"

[ -x "$emfhost" ] || { echo "no $emfhost: build the project first" >&2; exit 1; }
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 1; }
command -v compare >/dev/null || { echo "needs ImageMagick (apt-get install imagemagick)" >&2; exit 1; }
mkdir -p "$out"/{ours,oursvg,office,emf2svg,small}

have_office=0; command -v soffice >/dev/null && have_office=1
have_emf2svg=0; command -v emf2svg-conv >/dev/null && command -v rsvg-convert >/dev/null && have_emf2svg=1
[ $have_office = 1 ] || echo "soffice not installed (apt-get install libreoffice-draw-nogui): no reference pictures" >&2
[ $have_emf2svg = 1 ] || echo "emf2svg-conv or rsvg-convert not installed (apt-get install emf2svg librsvg2-bin): left out" >&2

files=("$corpus"/*.emf)

# The office suite converts all files in one run, with a profile of its own.
if [ $have_office = 1 ] && [ -z "$(ls -A "$out/office" 2>/dev/null)" ]; then
  timeout 900 soffice -env:UserInstallation=file://"$out"/office-profile --headless \
    --convert-to png --outdir "$out/office" "${files[@]}" >"$out/office.log" 2>&1
fi

# small, small_noborder and score: flattened on white, a white border,
# trimmed, 256 x 256, blurred, then 1 - normalised RMSE (score.sh).
. "$here/renderer/compare/score.sh"

rows=$out/scores.tsv
rows_nb=$out/scores-noborder.tsv
: >"$rows"
: >"$rows_nb"
for f in "${files[@]}"; do
  name=$(basename "$f" .emf)
  timeout 60 "$emfhost" render ${render_options[@]+"${render_options[@]}"} "$f" -o "$out/ours/$name.png" --verbose >"$out/ours/$name.txt" 2>&1
  if [ $have_emf2svg = 1 ]; then
    timeout 60 "$emfhost" render ${render_options[@]+"${render_options[@]}"} "$f" -o "$out/oursvg/$name.svg" >/dev/null 2>&1 &&
      timeout 60 rsvg-convert "$out/oursvg/$name.svg" -o "$out/oursvg/$name.png" >/dev/null 2>&1
    timeout 60 emf2svg-conv -i "$f" -o "$out/emf2svg/$name.svg" >/dev/null 2>&1 &&
      timeout 60 rsvg-convert "$out/emf2svg/$name.svg" -o "$out/emf2svg/$name.png" >/dev/null 2>&1
  fi
  for k in ours oursvg office emf2svg; do
    rm -f "$out/small/$name.$k.png" "$out/small/$name.$k.nb.png"
    [ -s "$out/$k/$name.png" ] && small "$out/$k/$name.png" "$out/small/$name.$k.png" &&
      small_noborder "$out/$k/$name.png" "$out/small/$name.$k.nb.png"
  done
  for sfx in "" .nb; do
    printf '%s\t%s\t%s\t%s\n' "$name" "$(score "$out/small/$name.ours$sfx.png" "$out/small/$name.office$sfx.png")" \
      "$(score "$out/small/$name.emf2svg$sfx.png" "$out/small/$name.office$sfx.png")" \
      "$(score "$out/small/$name.oursvg$sfx.png" "$out/small/$name.office$sfx.png")" \
      >>"$([ -z "$sfx" ] && echo "$rows" || echo "$rows_nb")"
  done
done

# median COLUMN [ROWS]
median() { cut -f"$1" "${2:-$rows}" | grep -v '^-$' | sort -n | awk '{ v[NR] = $1 } END {
  if (NR == 0) { print "-"; exit } print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ours_median=$(median 2)
emf2svg_median=$(median 3)
oursvg_median=$(median 4)
better_svg=$(awk -F'\t' '$4 != "-" && $3 != "-" && $4 >= $3 - 0.01' "$rows" | wc -l)
better=$(awk -F'\t' '$2 != "-" && $3 != "-" && $2 >= $3 - 0.01' "$rows" | wc -l)
compared=$(awk -F'\t' '$2 != "-" && $3 != "-"' "$rows" | wc -l)
ours_median_nb=$(median 2 "$rows_nb")
emf2svg_median_nb=$(median 3 "$rows_nb")
better_nb=$(awk -F'\t' '$2 != "-" && $3 != "-" && $2 >= $3 - 0.01' "$rows_nb" | wc -l)
compared_nb=$(awk -F'\t' '$2 != "-" && $3 != "-"' "$rows_nb" | wc -l)

{
  echo "<!doctype html><meta charset=utf-8><title>emfhost render side by side</title>"
  echo "<style>body{font-family:sans-serif} td{vertical-align:top;padding:4px} img{max-width:300px;max-height:300px;border:1px solid #ccc} .bad{background:#fdd}</style>"
  echo "<h1>emfhost render, office suite, emf2svg</h1>"
  echo "<p>Scores: 1 &minus; normalised RMSE against the office picture (256&times;256, blurred). Median: ours $ours_median, emf2svg $emf2svg_median. Ours at least as close on $better of $compared files. Trimmed without the white border: ours $ours_median_nb, emf2svg $emf2svg_median_nb, ours at least as close on $better_nb of $compared_nb.</p>"
  echo "<table><tr><th>file</th><th>ours</th><th>our SVG</th><th>office</th><th>emf2svg</th></tr>"
  while IFS=$'\t' read -r name s1 s2 s3; do
    cls=""
    if [ "$s1" != - ] && [ "$s2" != - ] && awk -v a="$s1" -v b="$s2" 'BEGIN { exit !(a < b - 0.05) }'; then cls=' class=bad'; fi
    echo "<tr$cls><td>$name<br>ours $s1<br>emf2svg $s2<br>our SVG $s3<br><small><pre>$(sed 's/&/\&amp;/g; s/</\&lt;/g' "$out/ours/$name.txt")</pre></small></td>"
    for k in ours oursvg office emf2svg; do echo "<td><img src=\"$k/$name.png\" alt=\"$k\"></td>"; done
    echo "</tr>"
  done <"$rows"
  echo "</table>"
} >"$out/index.html"

echo "files: ${#files[@]}, compared with both: $compared"
echo "median score against the office pictures: ours $ours_median, emf2svg $emf2svg_median"
echo "ours at least as close as emf2svg (within 0.01): $better of $compared"
echo "without the white border before the trim: median ours $ours_median_nb, emf2svg $emf2svg_median_nb;" \
  "ours at least as close: $better_nb of $compared_nb"
echo "our SVG drawn by rsvg-convert: median $oursvg_median; at least as close as emf2svg's SVG (within 0.01): $better_svg"
echo "clearly worse (ours < emf2svg - 0.05):"
awk -F'\t' '$2 != "-" && $3 != "-" && $2 < $3 - 0.05 { print "  " $1 " ours " $2 " emf2svg " $3 }' "$rows"
echo "page: $out/index.html"
