#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the WebAssembly package into OUT (default build-wasm/): the C
# libraries (deps.sh), the core with emcmake (web/CMakeLists.txt), the
# package's files (bundle.mjs), the viewer, and the tarball of npm pack.
#
#   bash web/scripts/build.sh [OUT]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${1:-$here/build-wasm}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# emscripten's JavaScript optimizer finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs
# Debian's emscripten has its system libraries built for wasm32 alone, in a
# cache it may not add to: the wasm64 ones (MEMORY64=2, see the top
# CMakeLists.txt) are built from its sources once, into a cache of ours.
# Its node is called with flags of older versions, which Node 20 refuses.
mkdir -p "$out/emscripten"
cat >"$out/emscripten/node" <<'NODE'
#!/usr/bin/env bash
args=()
for a in "$@"; do case "$a" in --experimental-wasm-bigint) ;; *) args+=("$a") ;; esac; done
exec node "${args[@]}"
NODE
chmod +x "$out/emscripten/node"
sed -e 's/^FROZEN_CACHE = .*/FROZEN_CACHE = False/' -e "s|^NODE_JS = .*|NODE_JS = '$out/emscripten/node'|" \
  /usr/share/emscripten/.emscripten >"$out/emscripten/config"
printf "\nCACHE = '%s'\n" "$out/emscripten/cache" >>"$out/emscripten/config"
export EM_CONFIG=$out/emscripten/config

prefix=$out/deps/prefix
bash "$here/web/scripts/deps.sh" "$out/deps" "$prefix"

# nlohmann-json (header-only) from the system, into the prefix: the
# cross build may not look in /usr/include, which holds the host's libc.
if [ ! -d "$prefix/include/nlohmann" ]; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi

PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= \
  emcmake cmake -S "$here" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORA_WEB=ON \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DZLIB_ROOT="$prefix" \
  -DZORA_WERROR=ON >/dev/null
cmake --build "$out/cmake" --target zora_web

node "$here/web/scripts/bundle.mjs" "$out/cmake/bin" "$out"
(cd "$out/package" && npm pack --silent --pack-destination "$out" >/dev/null)
ls "$out"/zorez-ora-*.tgz
