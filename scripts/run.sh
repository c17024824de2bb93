#!/usr/bin/env bash
# Builds the module, the host tool and the tests, and runs one of them.
#
#   bash scripts/run.sh demo   build, then emfhost dump on the bundled sample
#   bash scripts/run.sh test   build, then the whole test suite
#
# Missing build tools are installed with apt-get when run as root; otherwise
# the script stops and names the Debian package to install.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZORA_BUILD_DIR:-$here/build}
what=${1:-}

case "$what" in
  demo|test) ;;
  *) echo "usage: bash scripts/run.sh demo|test" >&2; exit 2 ;;
esac

# command-or-file : Debian package
needs=(
  "cmd:cmake:cmake"
  "cmd:ninja:ninja-build"
  "cmd:g++:g++"
  "cmd:nm:binutils"
  "cmd:clang++:clang"
  "file:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a:libclang-rt-14-dev"
  "file:/usr/include/gtest/gtest.h:libgtest-dev"
  "file:/usr/include/gmock/gmock.h:libgmock-dev"
  "file:/usr/include/benchmark/benchmark.h:libbenchmark-dev"
  "cmd:pkg-config:pkg-config"
  "file:/usr/include/cairo/cairo.h:libcairo2-dev"
  "file:/usr/include/pango-1.0/pango/pangocairo.h:libpango1.0-dev"
  "file:/usr/include/png.h:libpng-dev"
  "file:/usr/include/jpeglib.h:libjpeg-dev"
  "file:/usr/share/fonts/truetype/liberation:fonts-liberation"
  "file:/usr/include/uemf_safe.h:libuemf-dev"
)
missing=()
for n in "${needs[@]}"; do
  IFS=: read -r kind thing pkg <<<"$n"
  if [ "$kind" = cmd ]; then command -v "$thing" >/dev/null 2>&1 || missing+=("$pkg")
  else [ -e "$thing" ] || missing+=("$pkg"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing packages: ${missing[*]} (install them with: apt-get install ${missing[*]})" >&2
    exit 1
  fi
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

case "$what" in
  demo) "$build/bin/emfhost" dump ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer:
    # any report fails the run.
    sanitized=${build}-sanitize
    cmake -S "$here" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZORA_SANITIZE=ON -DZORA_BENCH=OFF >/dev/null
    cmake --build "$sanitized"
    ctest --test-dir "$sanitized" --output-on-failure -j "$(nproc)"
    # A short fixed fuzz run of both targets (about a minute).
    bash "$here/fuzz/run" 60
    ;;
esac
