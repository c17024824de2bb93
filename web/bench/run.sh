#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package's figures (web/bench/run.mjs), from a scratch project with the
# package, playwright-core (as the tests lock it) and rtf.js from npm.
#
#   bash web/bench/run.sh WASM_DIR EMFHOST [CHROMIUM]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wasm=$(cd "$1" && pwd)
emfhost=$(readlink -f "$2")
scratch=$wasm/bench
rm -rf "$scratch" && mkdir -p "$scratch"
cp "$here"/web/test/package.json "$here"/web/test/package-lock.json "$here/web/bench/run.mjs" "$scratch/"
cd "$scratch"
npm ci --no-audit --no-fund --silent
tarball=$(ls "$wasm"/zorez-ora-*.tgz | tail -1)
# Both in one install: a later one would prune what the first did not save.
npm install --no-audit --no-fund --no-save --silent "$tarball" rtf.js@3.0.9 ||
  { echo "rtf.js cannot be installed: left out"; npm install --no-audit --no-fund --no-save --silent "$tarball"; }
ZORA_EMFHOST=$emfhost ZORA_CHROMIUM=${3:-} ZORA_VIEWER=$wasm/viewer \
  ZORA_CORPUS=${ZORA_CORPUS:-$here/../shared/corpus/real} node run.mjs
