#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The WebAssembly package's tests: the tarball installed into a scratch
# project and used from Node on the whole corpus (web/test/node.test.mjs),
# and the viewer in the system's chromium on a sample of it
# (web/test/browser.test.mjs), both against the native emfhost.
#
#   bash web/scripts/test.sh WASM_DIR EMFHOST [CHROMIUM]
#
# WASM_DIR is build.sh's output (the tarball and viewer/); without CHROMIUM
# the browser tests are skipped, saying so.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wasm=$(cd "$1" && pwd)
emfhost=$(readlink -f "$2")
browser=${3:-}
corpus=${ZORA_CORPUS:-$here/../shared/corpus/real}
[ -d "$corpus" ] || corpus=/work/shared/corpus/real

scratch=$wasm/scratch
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$here"/web/test/package.json "$here"/web/test/package-lock.json "$here"/web/test/*.mjs "$scratch/"
# The test tools as locked, then the package from its tarball, as a user
# installs it.
(cd "$scratch" && npm ci --no-audit --no-fund --silent &&
  npm install --no-audit --no-fund --no-save --silent "$(ls "$wasm"/zorez-ora-*.tgz | tail -1)")

# The metafile whose strings are markup and script, and one whose bitmap is
# a damaged PNG, from the project's writer.
g++ -std=c++20 -O1 -I "$here/writer" -I "$here/include" "$here/web/test/fixtures/hostile.cpp" \
  "$here/writer/emf_writer.cpp" -o "$scratch/hostile"
"$scratch/hostile" "$scratch/hostile.emf" "$scratch/damaged-image.emf"

tests=(node.test.mjs)
if [ -n "$browser" ] && [ -x "$browser" ]; then
  tests+=(browser.test.mjs)
else
  echo "skipped: the viewer's tests in chromium (chromium cannot be installed)"
fi
cd "$scratch"
ZORA_EMFHOST=$emfhost ZORA_CORPUS=$corpus ZORA_VIEWER=$wasm/viewer ZORA_CHROMIUM=$browser \
  ZORA_HOSTILE=$scratch/hostile.emf ZORA_DAMAGED_IMAGE=$scratch/damaged-image.emf node --test --test-concurrency=1 "${tests[@]}"
