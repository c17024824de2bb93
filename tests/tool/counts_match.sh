#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a host's command counts equal what emfhost trace shows.
#
#   counts_match.sh EMFHOST FILE COUNTER...      on FILE
#   counts_match.sh EMFHOST --corpus COUNTER...  on files of the corpus
#
# COUNTER... FILE must print "NAME COUNT" lines: calls per routine name, and
# "SoDraw:CODE" / "SoAttr:CODE" per command code. The corpus is $ZORA_CORPUS,
# else ../shared/corpus beside the project; a ZORA_CORPUS that names no
# folder fails, an absent default corpus falls back to the bundled sample.
set -euo pipefail
emfhost=$1 what=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

expected() {
  "$emfhost" trace "$1" | awk '$1 !~ /^=/ { n[$1]++; if ($1 == "SoDraw" || $1 == "SoAttr") n[$1 ":" $2]++ }
    END { for (k in n) print k, n[k] }' | LC_ALL=C sort
}

files=()
if [ "$what" = --corpus ]; then
  corpus=${ZORA_CORPUS:-$here/../shared/corpus}
  if [ -n "${ZORA_CORPUS:-}" ] && [ ! -d "$ZORA_CORPUS" ]; then
    echo "ZORA_CORPUS=$ZORA_CORPUS is not a folder" >&2
    exit 1
  fi
  if [ -d "$corpus/real" ]; then
    # Three files of the real corpus: the first, the largest, the last.
    mapfile -t all < <(cd "$corpus/real" && ls *.emf | LC_ALL=C sort)
    largest=$(cd "$corpus/real" && ls -S *.emf | head -1)
    files=("$corpus/real/${all[0]}" "$corpus/real/$largest" "$corpus/real/${all[${#all[@]}-1]}")
  else
    echo "no corpus at $corpus: comparing on the bundled sample" >&2
    files=("$(dirname "$emfhost")/sample.emf")
  fi
else
  files=("$what")
fi

status=0
for f in "${files[@]}"; do
  if ! diff <(expected "$f") <("$@" "$f" | LC_ALL=C sort) > /dev/null; then
    echo "counts differ on $f:" >&2
    diff <(expected "$f") <("$@" "$f" | LC_ALL=C sort) >&2 || true
    status=1
  else
    echo "counts equal on $f ($(expected "$f" | awk '{ s += $2 } END { print s }') entries)"
  fi
done
exit $status
