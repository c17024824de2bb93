#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the module, the host tool and the tests, and runs one of them.
#
#   bash scripts/run.sh demo   build, then emfhost dump on the bundled sample
#   bash scripts/run.sh test   build, then the whole test suite
#   bash scripts/run.sh wasm   the WebAssembly package and viewer in build-wasm/
#
# Missing build tools are installed with apt-get when run as root; otherwise
# the script stops and names the Debian package to install.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZORA_BUILD_DIR:-$here/build}
wasm=${ZORA_WASM_DIR:-${build}-wasm}
what=${1:-}

case "$what" in
  demo|test|wasm) ;;
  *) echo "usage: bash scripts/run.sh demo|test|wasm" >&2; exit 2 ;;
esac

# What each command needs, as kind:command-or-file:Debian package. demo
# builds the module, the host kit and emfhost with cmake, a C++ compiler and
# the JSON library of emfhost text; test builds everything the suite needs.
needs=(
  "cmd:cmake:cmake"
  "cmd:ninja:ninja-build"
  "cmd:g++:g++"
  "file:/usr/include/nlohmann/json.hpp:nlohmann-json3-dev"
  "file:/usr/include/zlib.h:zlib1g-dev"
)
if [ "$what" = test ]; then
  needs+=(
    "cmd:nm:binutils"
    "cmd:clang++:clang"
    "cmd:python3:python3"
    "file:/usr/include/gtest/gtest.h:libgtest-dev"
    "file:/usr/include/gmock/gmock.h:libgmock-dev"
    "cmd:pkg-config:pkg-config"
    "file:/usr/include/cairo/cairo.h:libcairo2-dev"
    "file:/usr/include/pango-1.0/pango/pangocairo.h:libpango1.0-dev"
    "file:/usr/include/png.h:libpng-dev"
    "file:/usr/include/jpeglib.h:libjpeg-dev"
    "file:/usr/include/libxml2/libxml/parser.h:libxml2-dev"
    "file:/usr/include/glib-2.0/glib.h:libglib2.0-dev"
    "file:/usr/share/fonts/truetype/liberation:fonts-liberation"
    "file:/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf:fonts-symbola"
    "cmd:rsvg-convert:librsvg2-bin"
    "cmd:pdfinfo:poppler-utils"
    "cmd:compare:imagemagick"
    "cmd:groff:groff-base"
    "cmd:col:bsdextrautils"
    "cmd:update-mime-database:shared-mime-info"
    "file:/usr/lib/python3/dist-packages/jsonschema:python3-jsonschema"
    "file:/usr/lib/python3/dist-packages/distributed:python3-distributed"
    # The Python package's tests, with the system's /usr/bin/python3.
    "file:/usr/bin/python3:python3"
    "file:/usr/lib/python3/dist-packages/pytest:python3-pytest"
    "file:/usr/lib/python3/dist-packages/numpy:python3-numpy"
    "file:/usr/lib/python3/dist-packages/PIL:python3-pil"
    "file:/usr/lib/python3/dist-packages/setuptools:python3-setuptools"
    "file:/usr/lib/python3/dist-packages/pip:python3-pip"
    "file:/usr/share/doc/python3-venv:python3-venv"
  )
fi

# The WebAssembly build (web/): emscripten and the acorn its optimizer
# needs, Node and npm for the package, dpkg-source for the C libraries'
# Debian sources; chromium for the viewer's tests.
wasm_needs=(
  "cmd:emcc:emscripten"
  "file:/usr/share/nodejs/acorn:node-acorn"
  "cmd:node:nodejs"
  "cmd:npm:npm"
  "cmd:dpkg-source:dpkg-dev"
  "cmd:g++:g++"
)
browser_needs=("file:/usr/lib/chromium/chromium:chromium")
if [ "$what" = wasm ]; then
  needs+=("${wasm_needs[@]}")
fi

# Installs what is missing (as root, with apt-get) or names it and stops.
install_missing() {
  local missing=() n kind thing pkg
  for n in "$@"; do
    IFS=: read -r kind thing pkg <<<"$n"
    if [ "$kind" = cmd ]; then command -v "$thing" >/dev/null 2>&1 || missing+=("$pkg")
    else [ -e "$thing" ] || missing+=("$pkg"); fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing packages: ${missing[*]} (install them with: apt-get install ${missing[*]})" >&2
    exit 1
  fi
}
install_missing "${needs[@]}"

if [ "$what" = test ]; then
  # The fuzzer runtime lies where clang keeps its own libraries: ask clang,
  # and name the package by its major version.
  fuzzer="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
  major=$(clang++ -dumpversion | cut -d. -f1)
  install_missing "file:$fuzzer:libclang-rt-$major-dev"
fi

case "$what" in
  demo)
    # Only what demo runs: the module, the host kit, emfhost and the sample;
    # emfhost render too when cairo, Pango, libpng and libjpeg are there
    # (the renderer's tests stay out with the others).
    render=OFF
    if command -v pkg-config >/dev/null 2>&1 && pkg-config --exists cairo pangocairo libpng libjpeg; then
      render=ON
    fi
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORA_TESTS=OFF -DZORA_RENDER=$render -DZORA_BENCH=OFF >/dev/null
    cmake --build "$build" --target emfhost zora_sample
    "$build/bin/emfhost" dump
    if [ "$render" = ON ]; then
      "$build/bin/emfhost" render "$build/bin/sample.emf" -o "$build/sample.png"
      echo "drawn: $build/sample.png"
    fi
    ;;
  test)
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORA_TESTS=ON -DZORA_RENDER=ON -DZORA_WERROR=ON >/dev/null
    cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer:
    # any report fails the run.
    sanitized=${build}-sanitize
    cmake -S "$here" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORA_SANITIZE=ON -DZORA_TESTS=ON -DZORA_RENDER=ON -DZORA_WERROR=ON >/dev/null
    cmake --build "$sanitized"
    ctest --test-dir "$sanitized" --output-on-failure -j "$(nproc)"
    # Many documents at once under ThreadSanitizer: the host side, the
    # renderer and the module built with it, only what the threaded tests
    # need (the kit's and the host's tests, and corpus_threads on a third of
    # the corpus, 8 threads); any report fails the run.
    tsan=${build}-tsan
    cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORA_TSAN=ON -DZORA_TESTS=ON -DZORA_RENDER=ON -DZORA_WERROR=ON >/dev/null
    cmake --build "$tsan" --target corpus_threads host_tests kit_tests emfhost emfhost_render
    ctest --test-dir "$tsan" --output-on-failure -R '^corpus_threads$'
    (
      . "$here/tests/threads/tsan_env.sh" "$here"
      "$tsan/bin/host_tests" --gtest_brief=1
      "$tsan/bin/kit_tests" --gtest_brief=1
      # emfhost's own threads, over the same third of the corpus.
      corpus=$here/../shared/corpus/real
      if [ -d "$corpus" ]; then
        rm -rf "$tsan/threads-out"
        "$tsan/bin/emfhost" render -q --threads 8 --outdir "$tsan/threads-out" $(ls "$corpus"/*.emf | awk 'NR % 3 == 1')
      fi
    )
    # A short fixed fuzz run of both targets (about a minute).
    bash "$here/fuzz/run" 60
    # The WebAssembly package from Node on the corpus and the viewer in
    # chromium (web/scripts/test.sh), against this build's emfhost.
    if (install_missing "${wasm_needs[@]}"); then
      bash "$here/web/scripts/build.sh" "$wasm"
      browser=""
      if (install_missing "${browser_needs[@]}"); then browser=/usr/lib/chromium/chromium; fi
      bash "$here/web/scripts/test.sh" "$wasm" "$build/bin/emfhost" "$browser"
    else
      echo "skipped: the WebAssembly tests (emscripten, nodejs or npm cannot be installed)"
    fi
    ;;
  wasm)
    bash "$here/web/scripts/build.sh" "$wasm"
    ;;
esac
