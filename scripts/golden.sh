#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Golden traces: the canonical trace (with images) of every metafile of the
# shared corpus and of the bundled sample, kept as one SHA-256 per file in
# tests/golden/traces.sha256.
#
#   bash scripts/golden.sh record BUILD_DIR   write the list anew
#   bash scripts/golden.sh check BUILD_DIR    fail when any trace changed
#
# The corpus is $ZORA_CORPUS, else ../shared/corpus beside the project; the
# corpus part is skipped when that default is absent, and a ZORA_CORPUS that
# names no folder fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus=${ZORA_CORPUS:-$here/../shared/corpus}
if [ -n "${ZORA_CORPUS:-}" ] && [ ! -d "$ZORA_CORPUS" ]; then
  echo "ZORA_CORPUS=$ZORA_CORPUS is not a folder" >&2
  exit 1
fi
mode=${1:-check}
build=${2:-$here/build}
emfhost=$build/bin/emfhost
list=$here/tests/golden/traces.sha256

traces() {
  local name f
  printf '%s  %s\n' "$("$emfhost" trace --images "$build/bin/sample.emf" | sha256sum | cut -d' ' -f1)" "sample.emf"
  [ -d "$corpus" ] || return 0
  for f in $(cd "$corpus" && find . -name '*.emf' | sort); do
    name=${f#./}
    # A file the module refuses still has a trace (the open result); the
    # tool's exit status is not part of it.
    printf '%s  %s\n' "$( { "$emfhost" trace --images "$corpus/$name" 2>/dev/null || true; } | sha256sum | cut -d' ' -f1)" "$name"
  done
}

case "$mode" in
  record)
    traces > "$list"
    echo "recorded $(wc -l < "$list") traces in $list"
    ;;
  check)
    now=$(mktemp)
    trap 'rm -f "$now"' EXIT
    traces > "$now"
    # Compare the files both lists name: the corpus may be absent, or hold
    # files that were not there when the list was recorded.
    both() { awk 'NR == FNR { seen[$2] = 1; next } ($2 in seen)' "$1" "$2"; }
    if ! changed=$(diff <(both "$now" "$list") <(both "$list" "$now")); then
      echo "golden traces changed:" >&2
      echo "$changed" >&2
      exit 1
    fi
    echo "golden traces unchanged ($(both "$list" "$now" | wc -l) files)"
    ;;
  *) echo "usage: bash scripts/golden.sh record|check [BUILD_DIR]" >&2; exit 2 ;;
esac
