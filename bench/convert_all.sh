#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converts every metafile of a folder to SVG or PNG, one process per file,
# as a user converting a folder does; for timing the whole tool from outside
# (start-up included) against another converter, in paired runs:
#
#   bash bench/convert_all.sh ours-svg    [BUILD_DIR] [CORPUS_DIR]
#   bash bench/convert_all.sh ours-png    [BUILD_DIR] [CORPUS_DIR]
#   bash bench/convert_all.sh emf2svg     [BUILD_DIR] [CORPUS_DIR]   (emf2svg-conv)
#   bash bench/convert_all.sh widths      [BUILD_DIR] [CORPUS_DIR] > widths.txt
#   WIDTHS=widths.txt bash bench/convert_all.sh emf2svg-png ...      (emf2svg-conv, then rsvg-convert
#                                                                     at the width of our PNG)
#
# BUILD_DIR defaults to build-bench (a Release build: ninja -C build-bench
# emfhost), CORPUS_DIR to ../shared/corpus/real. Each run of the script is
# one pass over the folder; time passes of two converters in turn, e.g.
#
#   /usr/bin/time -f %e bash bench/convert_all.sh ours-svg
#   /usr/bin/time -f %e bash bench/convert_all.sh emf2svg
#
# and take the ratio of medians of several such pairs. The pictures go to a
# scratch folder that is removed at the end; a file that fails to convert is
# counted on standard error and does not stop the pass.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what=${1:?usage: convert_all.sh ours-svg|ours-png|emf2svg|emf2svg-png [BUILD_DIR] [CORPUS_DIR]}
build=${2:-$here/build-bench}
corpus=${3:-$here/../shared/corpus/real}
case "$build" in /*) ;; *) build=$here/$build ;; esac

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
declare -A width=()
if [ "$what" = emf2svg-png ]; then
  while read -r name w; do width[$name]=$w; done < "${WIDTHS:?emf2svg-png needs WIDTHS=FILE from the widths pass}"
fi
for f in "$corpus"/*.emf; do
  case "$what" in
    ours-svg) "$build/bin/emfhost" render "$f" -o "$out/p.svg" 2>/dev/null ;;
    ours-png) "$build/bin/emfhost" render "$f" -o "$out/p.png" 2>/dev/null ;;
    emf2svg) emf2svg-conv -i "$f" -o "$out/p.svg" 2>/dev/null ;;
    widths)
      # The width of our PNG of each file (from its IHDR), for emf2svg-png.
      "$build/bin/emfhost" render "$f" -o "$out/w.png" 2>/dev/null &&
        echo "$(basename "$f") $(od -An -tu1 -j16 -N4 "$out/w.png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')" ;;
    emf2svg-png)
      emf2svg-conv -i "$f" -o "$out/p.svg" 2>/dev/null &&
        rsvg-convert -w "${width[${f##*/}]:-800}" "$out/p.svg" -o "$out/p.png" ;;
    *) echo "convert_all.sh: unknown converter $what" >&2; exit 2 ;;
  esac || failed=$((failed + 1))
done
[ "$failed" -eq 0 ] || echo "convert_all.sh: $failed file(s) failed with $what" >&2
exit 0
