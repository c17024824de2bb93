#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fidelity in the browser (not a test): every corpus file drawn in chromium
# by the package and by rtf.js's EMF renderer (web/bench/fidelity.mjs), both
# SVGs rasterised on the page's canvas at the same size, and scored against
# the office suite's pictures as renderer/compare/side_by_side.sh scores
# (renderer/compare/score.sh). OFFICE_DIR holds NAME.png for every NAME.emf
# (side_by_side.sh's OUT_DIR/office).
#
#   bash web/bench/fidelity.sh WASM_DIR OFFICE_DIR [OUT_DIR] [CHROMIUM]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wasm=$(cd "$1" && pwd)
office=$(cd "$2" && pwd)
out=$(mkdir -p "${3:-$wasm/fidelity-out}" && cd "${3:-$wasm/fidelity-out}" && pwd)
browser=${4:-/usr/lib/chromium/chromium}
corpus=${ZORA_CORPUS:-$here/../shared/corpus/real}
[ -d "$corpus" ] || corpus=/work/shared/corpus/real
command -v compare >/dev/null || { echo "needs ImageMagick (apt-get install imagemagick)" >&2; exit 1; }
. "$here/renderer/compare/score.sh"

scratch=$wasm/fidelity
rm -rf "$scratch" && mkdir -p "$scratch"
cp "$here"/web/test/package.json "$here"/web/test/package-lock.json "$here/web/bench/fidelity.mjs" "$scratch/"
(cd "$scratch" && npm ci --no-audit --no-fund --silent &&
  npm install --no-audit --no-fund --no-save --silent "$(ls "$wasm"/zorez-ora-*.tgz | tail -1)" rtf.js@3.0.9)
rm -rf "$out"/{ours,rtfjs,small}
(cd "$scratch" && ZORA_CORPUS=$corpus ZORA_OUT=$out ZORA_CHROMIUM=$browser node fidelity.mjs)

mkdir -p "$out/small"
rows=$out/scores.tsv
: >"$rows"
for f in "$corpus"/*.emf; do
  name=$(basename "$f" .emf)
  for k in ours rtfjs office; do
    src=$out/$k/$name.png
    [ $k = office ] && src=$office/$name.png
    rm -f "$out/small/$name.$k.png"
    [ -s "$src" ] && small "$src" "$out/small/$name.$k.png"
  done
  printf '%s\t%s\t%s\n' "$name" "$(score "$out/small/$name.ours.png" "$out/small/$name.office.png")" \
    "$(score "$out/small/$name.rtfjs.png" "$out/small/$name.office.png")" >>"$rows"
done

median() { cut -f"$1" "$rows" | grep -v '^-$' | sort -n | awk '{ v[NR] = $1 } END {
  if (NR == 0) { print "-"; exit } print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
files=$(wc -l <"$rows")
scored_ours=$(awk -F'\t' '$2 != "-"' "$rows" | wc -l)
scored_rtf=$(awk -F'\t' '$3 != "-"' "$rows" | wc -l)
# A file rtf.js cannot draw counts as one where ours is at least as close.
better=$(awk -F'\t' '$2 != "-" && ($3 == "-" || $2 >= $3 - 0.01)' "$rows" | wc -l)
both=$(awk -F'\t' '$2 != "-" && $3 != "-"' "$rows" | wc -l)
better_both=$(awk -F'\t' '$2 != "-" && $3 != "-" && $2 >= $3 - 0.01' "$rows" | wc -l)
# A picture with no pixel off white (beyond 2%) shows nothing.
blank() { [ -s "$1" ] && convert "$1" -background white -alpha remove -alpha off -colorspace gray \
  -format '%[fx:minima > 0.98 ? 1 : 0]' info: 2>/dev/null | grep -q 1; }
blank_ours=0 blank_rtf=0
for f in "$out"/ours/*.png; do blank "$f" && blank_ours=$((blank_ours + 1)); done
for f in "$out"/rtfjs/*.png; do blank "$f" && blank_rtf=$((blank_rtf + 1)); done
# The median of all the files, a failure scoring 0.
median_all() { cut -f"$1" "$rows" | sed 's/^-$/0/' | sort -n | awk '{ v[NR] = $1 } END {
  print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "files: $files; scored: ours $scored_ours, rtf.js $scored_rtf; drawn but blank: ours $blank_ours, rtf.js $blank_rtf"
echo "median score against the office pictures: ours $(median 2), rtf.js $(median 3) (of the files each drew);" \
  "ours $(median_all 2), rtf.js $(median_all 3) (of all, a failure scoring 0)"
echo "ours at least as close as rtf.js (within 0.01): $better_both of the $both both drew; $better of $files counting rtf.js's failures"
echo "rtf.js failed on: $(awk -F'\t' '$2 == "rtf.js" { printf "%s ", $1 }' "$out/failed.tsv")"
echo "ours failed on: $(awk -F'\t' '$2 == "ours" { printf "%s ", $1 }' "$out/failed.tsv")"
echo "clearly worse (ours < rtf.js - 0.05):"
awk -F'\t' '$2 != "-" && $3 != "-" && $2 < $3 - 0.05 { print "  " $1 " ours " $2 " rtf.js " $3 }' "$rows"
echo "scores: $rows; why each failure: $out/failed.tsv"
