#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and uses it as a user would.
#
#   install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER RENDER(0|1)
#
# The installed emfhost must find its module relative to its prefix, a copy
# elsewhere through ZOREZ_ORA_MODULE, and without either it must name every
# place it looked. The example host is built against the installed package
# with find_package and with pkg-config, and its counts equal emfhost's; so
# is the renderer's example (with RENDER), and its pictures equal those of
# the installed emfhost render.
set -euo pipefail
build=$1 src=$2 cc=$3 render=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
p=$tmp/prefix
sample=$build/bin/sample.emf
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$p" > "$tmp/install.log"
for f in bin/emfhost lib/zorez_ora/zorez_ora.so lib/libzora_host.so include/zorez_ora/zorez_ora.h \
  include/zorez_ora/host_kit.h include/zorez_ora/types.h include/zorez_ora/routines.def include/zorez_ora/commands.def include/zorez_ora/attributes.def \
  include/zorez_ora/records.def lib/pkgconfig/zorez_ora.pc lib/cmake/zorez_ora/zorez_ora-config.cmake; do
  [ -e "$p/$f" ] || fail "$f was not installed"
done

# The installed tool, its module found relative to its prefix.
diff <("$p/bin/emfhost" trace "$sample") <("$build/bin/emfhost" trace "$sample") > /dev/null ||
  fail "the installed emfhost traces the sample differently"
"$p/bin/emfhost" dump "$sample" > "$tmp/dump.txt" && grep -q "^#1 @0x0 EMR_HEADER" "$tmp/dump.txt" || fail "installed dump"
# Without a file, the installed sample.
[ -e "$p/share/zorez_ora/sample.emf" ] || fail "the sample was not installed"
"$p/bin/emfhost" dump | cmp -s - "$tmp/dump.txt" || fail "installed dump without a file reads no sample"
"$p/bin/emfhost" --version > "$tmp/version.txt" && grep -q "lib/zorez_ora/zorez_ora.so" "$tmp/version.txt" || fail "--version names no module"
if [ "$render" = 1 ]; then
  [ -e "$p/lib/zorez_ora/emfhost_render.so" ] || fail "the renderer's plugin was not installed"
  for f in lib/libzora_render.so lib/zorez_ora/zora_cairo.so include/zorez_ora/render.h \
    lib/pkgconfig/zorez_ora_render.pc; do
    [ -e "$p/$f" ] || fail "$f was not installed"
  done
  "$p/bin/emfhost" render "$sample" -o "$tmp/sample.png"
  [ -s "$tmp/sample.png" ] || fail "installed render wrote nothing"
  "$p/bin/emfhost" render -f png - -o - < "$sample" | cmp -s - "$tmp/sample.png" ||
    fail "installed render from standard input to standard output differs"
  "$p/bin/emfhost" render -j 2 -f pdf --outdir "$tmp/pictures" "$sample" - < "$sample"
  [ -s "$tmp/pictures/sample.pdf" ] && [ -s "$tmp/pictures/stdin.pdf" ] || fail "installed render --outdir"
fi

# A copy elsewhere: the module through ZOREZ_ORA_MODULE, else a clear error.
mkdir "$tmp/elsewhere"
cp "$p/bin/emfhost" "$tmp/elsewhere/"
LD_LIBRARY_PATH=$p/lib ZOREZ_ORA_MODULE=$p/lib/zorez_ora/zorez_ora.so \
  "$tmp/elsewhere/emfhost" trace "$sample" > /dev/null || fail "ZOREZ_ORA_MODULE was not used"
if [ "$render" = 1 ]; then
  # render finds its module as every other command does.
  LD_LIBRARY_PATH=$p/lib ZOREZ_ORA_MODULE=$p/lib/zorez_ora/zorez_ora.so \
    "$tmp/elsewhere/emfhost" render "$sample" -o "$tmp/elsewhere.png" || fail "render did not use ZOREZ_ORA_MODULE"
  rc=0
  LD_LIBRARY_PATH=$p/lib "$tmp/elsewhere/emfhost" render "$sample" -o "$tmp/none.png" 2> /dev/null || rc=$?
  [ "$rc" = 6 ] || fail "render without a module: exit $rc, not 6"
fi
rc=0
LD_LIBRARY_PATH=$p/lib "$tmp/elsewhere/emfhost" trace "$sample" > /dev/null 2> "$tmp/err" || rc=$?
[ "$rc" = 6 ] || fail "no module: exit $rc, not 6"
for place in "$tmp/elsewhere/zorez_ora.so" "$tmp/elsewhere/../lib/zorez_ora/zorez_ora.so" ZOREZ_ORA_MODULE; do
  grep -qF "$place" "$tmp/err" || fail "the error does not name $place: $(cat "$tmp/err")"
done

# The example host against the installed package: find_package ...
cmake -S "$src/examples" -B "$tmp/examples" -DCMAKE_PREFIX_PATH="$p" -DCMAKE_C_COMPILER="$cc" \
  > "$tmp/examples.log" || { cat "$tmp/examples.log" >&2; fail "find_package(zorez_ora)"; }
cmake --build "$tmp/examples" > "$tmp/examples-build.log" || { cat "$tmp/examples-build.log" >&2; fail "example build"; }
bash "$src/tests/tool/counts_match.sh" "$p/bin/emfhost" "$sample" "$tmp/examples/count_commands"
if [ "$render" = 1 ]; then
  [ -x "$tmp/examples/render_file" ] || fail "find_package(zorez_ora) gave no zorez_ora::render"
  bash "$src/tests/tool/render_file_match.sh" "$p/bin/emfhost" "$tmp/examples/render_file" "$sample"
fi

# ... and pkg-config.
if command -v pkg-config > /dev/null; then
  flags=$(PKG_CONFIG_PATH=$p/lib/pkgconfig pkg-config --cflags --libs zorez_ora)
  # shellcheck disable=SC2086
  "$cc" -std=c99 -Wall -o "$tmp/count_pc" "$src/examples/count_commands.c" $flags -Wl,-rpath,"$p/lib"
  bash "$src/tests/tool/counts_match.sh" "$p/bin/emfhost" "$sample" "$tmp/count_pc"
  [ "$(PKG_CONFIG_PATH=$p/lib/pkgconfig pkg-config --variable=module zorez_ora)" -ef \
    "$p/lib/zorez_ora/zorez_ora.so" ] || fail "pkg-config's module variable"
  if [ "$render" = 1 ]; then
    flags=$(PKG_CONFIG_PATH=$p/lib/pkgconfig pkg-config --cflags --libs zorez_ora_render)
    # shellcheck disable=SC2086
    "$cc" -std=c99 -Wall -pedantic -o "$tmp/render_pc" "$src/examples/render_file.c" $flags -Wl,-rpath,"$p/lib"
    bash "$src/tests/tool/render_file_match.sh" "$p/bin/emfhost" "$tmp/render_pc" "$sample"
  fi
else
  echo "pkg-config is not installed: the pkg-config build is left out"
fi
echo "install test passed"
