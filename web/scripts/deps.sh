#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The C libraries the WebAssembly build links (zlib, libpng, libjpeg-turbo),
# built with emcc from Debian's own sources of the versions the native
# build uses, into PREFIX (lib/, include/, lib/pkgconfig/).
#
#   bash web/scripts/deps.sh WORKDIR PREFIX
#
# The sources come with apt-get source through a list of its own in
# WORKDIR (the system's apt configuration is left alone). Each library is
# built once: a PREFIX that has it is kept.
set -euo pipefail

work=$1
prefix=$2
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$prefix/lib/pkgconfig" "$prefix/include"
work=$(cd "$work" && pwd)
prefix=$(cd "$prefix" && pwd)
# wasm64 lowered to wasm32, setjmp and longjmp left as plain calls: as the
# core (see the top CMakeLists.txt).
flags=(-O2 -sMEMORY64=2 -sSUPPORT_LONGJMP=0)

apt_src() {
  local list="$work/apt/parts/sources.sources"
  if [ ! -f "$list" ]; then
    cat >"$list" <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  fi
  local o=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
           -o "Dir::State::Lists=$work/apt/lists" -o Debug::NoDropPrivs=1)
  [ -n "$(ls "$work/apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${o[@]}" update -qq
  (cd "$work" && apt-get "${o[@]}" source -qq "$@" >/dev/null 2>&1 || apt-get "${o[@]}" source "$@")
}

# The unpacked source folder of a Debian source package (PACKAGE-VERSION).
src_dir() { find "$work" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

pc() {  # name version libs
  cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for WebAssembly
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir}
PC
}

if [ ! -f "$prefix/lib/libz.a" ]; then
  [ -n "$(src_dir zlib)" ] || apt_src zlib
  z=$(src_dir zlib)
  rm -rf "$work/obj-z" && mkdir -p "$work/obj-z"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc "${flags[@]}" -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$z/$f.c" -o "$work/obj-z/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$work"/obj-z/*.o
  cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
  pc zlib "$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$z/zlib.h")" -lz
fi

if [ ! -f "$prefix/lib/libpng16.a" ]; then
  [ -n "$(src_dir libpng1.6)" ] || apt_src libpng1.6
  p=$(src_dir libpng1.6)
  rm -rf "$work/obj-png" && mkdir -p "$work/obj-png"
  cp "$p/scripts/pnglibconf.h.prebuilt" "$work/obj-png/pnglibconf.h"
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
    emcc "${flags[@]}" -DPNG_ARM_NEON_OPT=0 -I"$work/obj-png" -I"$prefix/include" -c "$p/$f.c" -o "$work/obj-png/$f.o"
  done
  emar rcs "$prefix/lib/libpng16.a" "$work"/obj-png/*.o
  cp "$p/png.h" "$p/pngconf.h" "$work/obj-png/pnglibconf.h" "$prefix/include/"
  pc libpng "$(sed -n 's/^#define PNG_LIBPNG_VER_STRING "\(.*\)"/\1/p' "$p/png.h")" "-lpng16 -lz"
fi

if [ ! -f "$prefix/lib/libjpeg.a" ]; then
  [ -n "$(src_dir libjpeg-turbo)" ] || apt_src libjpeg-turbo
  j=$(src_dir libjpeg-turbo)
  emcmake cmake -S "$j" -B "$work/obj-jpeg" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="${flags[*]}" \
    -DSIZE_T=8 -DUNSIGNED_LONG=8 \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
  cmake --build "$work/obj-jpeg" --target jpeg-static >/dev/null
  cp "$work/obj-jpeg/libjpeg.a" "$prefix/lib/"
  cp "$j/jpeglib.h" "$j/jmorecfg.h" "$j/jerror.h" "$work/obj-jpeg/jconfig.h" "$prefix/include/"
  pc libjpeg "$(sed -n 's/^#define LIBJPEG_TURBO_VERSION *\(.*\)/\1/p' "$work/obj-jpeg/jconfig.h")" -ljpeg
fi
