#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of `emfhost trace`, `emfhost render` (to PNG and to SVG) and
# `emfhost dump --json` on a generated 1 MB and 100 MB metafile (a mix of
# record families with a fixed set of objects, written by mkbig), and of
# `emfhost text --json` on the text family. The trace and the JSON go to
# /dev/null, the picture to a scratch file; /usr/bin/time -v measures the
# process. None should grow with the file: the module streams it, the
# renderer keeps only the picture and the state of the drawing, dump --json
# writes each call as it comes; text --json holds the document's runs until
# their lines are known (reading order needs the whole page), so it grows
# with the text, never with the rest of the file.
#
#   bash bench/memory.sh [BUILD_DIR]     (default: build-bench)
#
# BUILD_DIR must hold bin/emfhost, bin/zorez_ora.so and bin/mkbig:
#   ninja -C BUILD_DIR emfhost mkbig
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build-bench}
case "$build" in /*) ;; *) build=$here/$build ;; esac

if [ ! -x /usr/bin/time ]; then
  echo "memory.sh: /usr/bin/time is missing (install it with: apt-get install time)" >&2
  exit 1
fi
for tool in emfhost mkbig; do
  if [ ! -x "$build/bin/$tool" ]; then
    echo "memory.sh: $build/bin/$tool is missing (build it with: ninja -C $build emfhost mkbig)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for mb in 1 100; do
  file=$work/mixed-$mb.emf
  "$build/bin/mkbig" "$mb" "$file" >/dev/null
  "$build/bin/mkbig" "$mb" "$work/text-$mb.emf" text >/dev/null
  bytes=$(stat -c %s "$file")
  for command in trace render-png render-svg dump-json text-json; do
    case "$command" in
      trace) /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" trace "$file" >/dev/null ;;
      dump-json) /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" dump --json "$file" >/dev/null ;;
      text-json)
        bytes=$(stat -c %s "$work/text-$mb.emf")
        /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" text --json "$work/text-$mb.emf" >/dev/null ;;
      render-png) /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" render "$file" -o "$work/picture.png" ;;
      render-svg) /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" render "$file" -o "$work/picture.svg" ;;
    esac
    peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
    awk -v c="$command" -v mb="$mb" -v bytes="$bytes" -v peak="$peak" 'BEGIN {
      printf "%-10s %4d MB metafile (%d bytes): peak RSS %d kB (%.1f MB)\n", c, mb, bytes, peak, peak / 1024 }'
  done
  rm -f "$file" "$work/text-$mb.emf" "$work/picture.png" "$work/picture.svg"
done
