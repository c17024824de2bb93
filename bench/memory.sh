#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory (and time) of emfhost on generated metafiles:
#
#   - `emfhost trace`, `emfhost render` (to PNG and to SVG) and `emfhost dump
#     --json` on a 1 MB and a 100 MB metafile (a mix of record families with
#     a fixed set of objects, written by mkbig), and `emfhost text --json` on
#     the text family. None should grow with the file: the module streams
#     it, the renderer keeps only the picture and the state of the drawing,
#     dump --json writes each call as it comes; text --json holds the
#     document's runs until their lines are known (reading order needs the
#     whole page), so it grows with the text, never with the rest of the file.
#   - `emfhost render` to PNG, SVG and PDF and `emfhost images` on the
#     adversarial pictures of bench/adversarial_pictures.h (written by
#     mkadversarial, each under 1 MB): bitmaps declared far larger than the
#     page, pattern brushes, curves at extreme coordinates, many overlapping
#     triangles. Peak RSS should stay under 512 MB and not grow with the
#     number of records or images.
#
# The trace goes to /dev/null, the picture to a scratch file; /usr/bin/time -v
# measures the process.
#
#   bash bench/memory.sh [BUILD_DIR] [pictures|mixed|all]   (default: build-bench, all)
#
# BUILD_DIR must hold bin/emfhost and bin/zorez_ora.so, and bin/mkbig for the
# mixed files (a -DZORA_BENCH=ON build) or bin/mkadversarial for the
# pictures (every build):
#   ninja -C BUILD_DIR emfhost mkbig mkadversarial
# MEMORY_TIMEOUT=SECONDS stops each command after that long (exit 124).
# MKADVERSARIAL=PATH takes the generator from elsewhere (to measure an older
# build on the same files).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build-bench}
what=${2:-all}
case "$build" in /*) ;; *) build=$here/$build ;; esac
mkadversarial=${MKADVERSARIAL:-$build/bin/mkadversarial}
limit=()
[ -n "${MEMORY_TIMEOUT:-}" ] && limit=(timeout "$MEMORY_TIMEOUT")

if [ ! -x /usr/bin/time ]; then
  echo "memory.sh: /usr/bin/time is missing (install it with: apt-get install time)" >&2
  exit 1
fi
need=(emfhost)
case "$what" in mixed) need+=(mkbig) ;; all) [ -x "$build/bin/mkbig" ] || what=pictures ;; esac
for tool in "${need[@]}"; do
  if [ ! -x "$build/bin/$tool" ]; then
    echo "memory.sh: $build/bin/$tool is missing (build it with: ninja -C $build emfhost mkbig mkadversarial)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mixed() {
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
}

# One line: file, bytes, command, format, peak RSS, elapsed seconds, exit code.
measure() {
  local file=$1 command=$2 format=$3 rc=0
  rm -rf "$work/out" "$work/time.txt"
  case "$command" in
    images) ${limit[@]+"${limit[@]}"} /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" images $format --outdir "$work/out" "$file" \
              >/dev/null 2>&1 || rc=$? ;;
    render) ${limit[@]+"${limit[@]}"} /usr/bin/time -v -o "$work/time.txt" "$build/bin/emfhost" render -q "$file" -o "$work/picture.$format" \
              >/dev/null 2>&1 || rc=$? ;;
  esac
  local peak elapsed
  [ -s "$work/time.txt" ] || echo "Maximum resident set size (kbytes): 0" >"$work/time.txt"
  peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
  elapsed=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  awk -v f="$(basename "$file")" -v b="$(stat -c %s "$file")" -v c="$command" -v fmt="${format:-bmp}" \
      -v peak="$peak" -v t="$elapsed" -v rc="$rc" 'BEGIN {
    n = split(t, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]
    printf "%-22s %8d  %-6s %-6s peak RSS %7.1f MB  %7.2f s%s\n", f, b, c, fmt, peak / 1024, s, rc == 0 ? "" : "  exit " rc }'
  rm -rf "$work/out" "$work/picture.$format"
}

pictures() {
  if [ ! -x "$mkadversarial" ]; then
    echo "memory.sh: $mkadversarial is missing (build it with: ninja -C $build mkadversarial)" >&2
    exit 1
  fi
  # kind and counts: twice the count should cost no more memory.
  local cases=(bigimages:10 bigimages:1000 pngimages:20 pngimages:60 patterns:8 patterns:800
               farcurves:1600 farcurves:6400 hugecount:26000
               polypolygon:10000 polypolygon:60000 winding:10000 winding:60000
               triangles:10000 trianglepath:10000)
  for c in "${cases[@]}"; do
    local kind=${c%%:*} n=${c##*:} file="$work/${c%%:*}-${c##*:}.emf"
    "$mkadversarial" "$kind" "$n" "$file"
    for format in png svg pdf; do measure "$file" render "$format"; done
    case "$kind" in bigimages|pngimages) measure "$file" images ""; measure "$file" images --png ;; esac
    rm -f "$file"
  done
}

case "$what" in
  mixed) mixed ;;
  pictures) pictures ;;
  all) mixed; pictures ;;
  *) echo "memory.sh: say pictures, mixed or all" >&2; exit 2 ;;
esac
