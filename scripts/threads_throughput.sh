#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Throughput of many small files: the corpus drawn by `emfhost render
# --threads N` (N threads of one process) against `emfhost render -j N` (N
# worker processes, one for each file), N = 1, 2, 4, 8, PNG and SVG. Every configuration is
# run REPEATS times, interleaved (round after round of all of them), so that
# a machine whose speed drifts moves them all alike; the table gives each
# one's median wall time and its throughput as a ratio to one thread (or one
# process), and the threads' against the processes' at the same N.
#
#   bash scripts/threads_throughput.sh BUILD_DIR CORPUS_FOLDER [REPEATS]
set -euo pipefail
build=$1
corpus=$2
repeats=${3:-5}
files=("$corpus"/*.emf)
out=$(mktemp -d /tmp/zora-throughput.XXXXXX)
trap 'rm -rf "$out"' EXIT
declare -A times

run() {  # mode format n: prints the wall seconds of one run
  local mode=$1 fmt=$2 n=$3 start end
  rm -rf "${out:?}/$mode"; mkdir -p "$out/$mode"
  start=$(date +%s.%N)
  if [ "$mode" = threads ]; then
    "$build/bin/emfhost" render -q --threads "$n" -f "$fmt" --outdir "$out/$mode" "${files[@]}"
  else
    "$build/bin/emfhost" render -q -j "$n" -f "$fmt" --outdir "$out/$mode" "${files[@]}"
  fi
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

for ((r = 0; r < repeats; ++r)); do
  for fmt in png svg; do
    for n in 1 2 4 8; do
      for mode in threads processes; do
        times[$fmt,$n,$mode]+="$(run "$mode" "$fmt" "$n") "
      done
    done
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "${#files[@]} files, $repeats runs of each, interleaved; medians of wall seconds"
printf '%-4s %2s  %9s %9s  %9s %9s  %s\n' fmt N threads x1 processes x1 "threads/processes (throughput)"
for fmt in png svg; do
  t1=$(echo "${times[$fmt,1,threads]}" | median)
  p1=$(echo "${times[$fmt,1,processes]}" | median)
  for n in 1 2 4 8; do
    t=$(echo "${times[$fmt,$n,threads]}" | median)
    p=$(echo "${times[$fmt,$n,processes]}" | median)
    printf '%-4s %2s  %8.3fs %8.2fx  %8.3fs %8.2fx  %.2fx\n' "$fmt" "$n" "$t" "$(echo "$t1 / $t" | bc -l)" \
      "$p" "$(echo "$p1 / $p" | bc -l)" "$(echo "$p / $t" | bc -l)"
  done
done
