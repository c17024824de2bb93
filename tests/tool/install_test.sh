#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and uses it as a user would.
#
#   install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER RENDER(0|1)
#
# Every file lands in the directory GNUInstallDirs chose for the build
# (BINDIR, LIBDIR, INCLUDEDIR, DATADIR, MANDIR, as the test is given them).
# The installed emfhost must find its module relative to its prefix, a copy
# elsewhere through ZOREZ_ORA_MODULE, and without either it must name every
# place it looked. The example host is built against the installed package
# with find_package and with pkg-config, and its counts equal emfhost's; so
# is the renderer's example (with RENDER), and its pictures equal those of
# the installed emfhost render. The installed thumbnailer's Exec line makes
# PNGs within the size asked; the MIME package compiles. Other layouts
# (lib64, multiarch) are checked on configured trees (install_layout.sh).
set -euo pipefail
build=$1 src=$2 cc=$3 render=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
p=$tmp/prefix
sample=$build/bin/sample.emf
fail() { echo "install test: $*" >&2; exit 1; }
# The build's GNUInstallDirs directories, relative to the prefix, from the
# test's environment (cmake/install.cmake).
bindir=${ZORA_BINDIR-} libdir=${ZORA_LIBDIR-} includedir=${ZORA_INCLUDEDIR-} datadir=${ZORA_DATADIR-}
mandir=${ZORA_MANDIR-} completions=${ZORA_COMPLETIONSDIR-}
for d in bindir libdir includedir datadir mandir completions; do
  [ -n "${!d}" ] || fail "no $d given (ZORA_${d^^})"
done
plugindir=$libdir/zorez_ora
# The module's folder as emfhost sees it from its own.
bin_to_plugins=$(realpath -m --relative-to="/p/$bindir" "/p/$plugindir")

cmake --install "$build" --prefix "$p" > "$tmp/install.log"
for f in "$bindir/emfhost" "$plugindir/zorez_ora.so" "$libdir/libzora_host.so" "$includedir/zorez_ora/zorez_ora.h" \
  "$includedir/zorez_ora/host_kit.h" "$includedir/zorez_ora/types.h" "$includedir/zorez_ora/routines.def" \
  "$includedir/zorez_ora/commands.def" "$includedir/zorez_ora/attributes.def" "$includedir/zorez_ora/records.def" \
  "$libdir/pkgconfig/zorez_ora.pc" "$libdir/cmake/zorez_ora/zorez_ora-config.cmake" "$mandir/man1/emfhost.1" \
  "$completions/emfhost" "$datadir/mime/packages/zorez-ora.xml"; do
  [ -e "$p/$f" ] || fail "$f was not installed"
done
# Nothing outside those directories.
while read -r f; do
  case ${f#"$p"/} in
    "$bindir"/* | "$libdir"/* | "$includedir"/* | "$datadir"/* | "$mandir"/* | "$completions"/*) ;;
    *) fail "$f lies outside the install directories" ;;
  esac
done < <(find "$p" -type f)
cmp -s "$p/$mandir/man1/emfhost.1" "$build/share/man/man1/emfhost.1" || fail "the installed manual is not the build's"
bash -c "source '$p/$completions/emfhost'; complete -p emfhost" > /dev/null || fail "the installed completion"

# The installed tool, its module found relative to its prefix.
diff <("$p/$bindir/emfhost" trace "$sample") <("$build/bin/emfhost" trace "$sample") > /dev/null ||
  fail "the installed emfhost traces the sample differently"
"$p/$bindir/emfhost" dump "$sample" > "$tmp/dump.txt" && grep -q "^#1 @0x0 EMR_HEADER" "$tmp/dump.txt" || fail "installed dump"
# Without a file, the installed sample.
[ -e "$p/$datadir/zorez_ora/sample.emf" ] || fail "the sample was not installed"
"$p/$bindir/emfhost" dump | cmp -s - "$tmp/dump.txt" || fail "installed dump without a file reads no sample"
"$p/$bindir/emfhost" --version > "$tmp/version.txt" && grep -qF "$plugindir/zorez_ora.so" "$tmp/version.txt" || fail "--version names no module"
if [ "$render" = 1 ]; then
  [ -e "$p/$plugindir/emfhost_render.so" ] || fail "the renderer's plugin was not installed"
  for f in "$libdir/libzora_render.so" "$plugindir/zora_cairo.so" "$includedir/zorez_ora/render.h" \
    "$libdir/pkgconfig/zorez_ora_render.pc" "$datadir/thumbnailers/zorez-ora.thumbnailer"; do
    [ -e "$p/$f" ] || fail "$f was not installed"
  done
  "$p/$bindir/emfhost" render "$sample" -o "$tmp/sample.png"
  [ -s "$tmp/sample.png" ] || fail "installed render wrote nothing"
  "$p/$bindir/emfhost" render -f png - -o - < "$sample" | cmp -s - "$tmp/sample.png" ||
    fail "installed render from standard input to standard output differs"
  "$p/$bindir/emfhost" render -j 2 -f pdf --outdir "$tmp/pictures" "$sample" - < "$sample"
  [ -s "$tmp/pictures/sample.pdf" ] && [ -s "$tmp/pictures/stdin.pdf" ] || fail "installed render --outdir"
fi

# The MIME package compiles, and knows metafiles by name and by content.
if command -v update-mime-database > /dev/null; then
  XDG_DATA_DIRS=$p/$datadir XDG_DATA_HOME=$p/$datadir update-mime-database "$p/$datadir/mime" 2> "$tmp/mime.err" || fail "update-mime-database: $(cat "$tmp/mime.err")"
  [ ! -s "$tmp/mime.err" ] || fail "update-mime-database warns: $(cat "$tmp/mime.err")"
  for glob in '*.emf' '*.emz'; do
    grep -qF "image/emf:$glob" "$p/$datadir/mime/globs2" || fail "the MIME package has no glob $glob"
  done
  grep -qaF "image/emf" "$p/$datadir/mime/magic" && grep -qaF " EMF" "$p/$datadir/mime/magic" ||
    fail "the MIME package has no magic"
  grep -qF "image/x-emf image/emf" "$p/$datadir/mime/aliases" || fail "image/x-emf is no alias of image/emf"
else
  echo "update-mime-database is not installed: the MIME package is not compiled"
fi

# The thumbnailer as a file manager runs it: its Exec line with the size
# (%s), the input (%i) and the output (%o) put in, emfhost from the PATH.
if [ "$render" = 1 ]; then
  entry=$p/$datadir/thumbnailers/zorez-ora.thumbnailer
  grep -qx '\[Thumbnailer Entry\]' "$entry" && grep -qx 'TryExec=emfhost' "$entry" &&
    grep -qx 'MimeType=image/emf;image/x-emf;' "$entry" || fail "the thumbnailer entry: $(cat "$entry")"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  # PNG width x height from its IHDR.
  png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
  inputs=("$sample")
  for f in "${ZORA_CORPUS:-$src/../shared/corpus}"/real/test-00{1,2,3}.emf; do [ -e "$f" ] && inputs+=("$f"); done
  n=0
  for size in 128 48; do
    for in in "${inputs[@]}"; do
      n=$((n + 1))
      out=$tmp/thumb-$n   # file managers' outputs need not end in .png
      line=${exec_line//%s/$size}
      line=${line//%i/\'$in\'}
      line=${line//%o/\'$out\'}
      PATH=$p/$bindir:$PATH bash -c "$line" || fail "thumbnailer on $in: $line"
      [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the thumbnail of $in is no PNG"
      read -r w h <<<"$(png_size "$out")"
      [ "$w" -le "$size" ] && [ "$h" -le "$size" ] && { [ "$w" = "$size" ] || [ "$h" = "$size" ]; } ||
        fail "the thumbnail of $in at $size is $w x $h"
    done
  done
fi

# A copy elsewhere: the module through ZOREZ_ORA_MODULE, else a clear error.
mkdir "$tmp/elsewhere"
cp "$p/$bindir/emfhost" "$tmp/elsewhere/"
LD_LIBRARY_PATH=$p/$libdir ZOREZ_ORA_MODULE=$p/$plugindir/zorez_ora.so \
  "$tmp/elsewhere/emfhost" trace "$sample" > /dev/null || fail "ZOREZ_ORA_MODULE was not used"
if [ "$render" = 1 ]; then
  # render finds its module as every other command does.
  LD_LIBRARY_PATH=$p/$libdir ZOREZ_ORA_MODULE=$p/$plugindir/zorez_ora.so \
    "$tmp/elsewhere/emfhost" render "$sample" -o "$tmp/elsewhere.png" || fail "render did not use ZOREZ_ORA_MODULE"
  rc=0
  LD_LIBRARY_PATH=$p/$libdir "$tmp/elsewhere/emfhost" render "$sample" -o "$tmp/none.png" 2> /dev/null || rc=$?
  [ "$rc" = 6 ] || fail "render without a module: exit $rc, not 6"
fi
rc=0
LD_LIBRARY_PATH=$p/$libdir "$tmp/elsewhere/emfhost" trace "$sample" > /dev/null 2> "$tmp/err" || rc=$?
[ "$rc" = 6 ] || fail "no module: exit $rc, not 6"
for place in "$tmp/elsewhere/zorez_ora.so" "$tmp/elsewhere/$bin_to_plugins/zorez_ora.so" ZOREZ_ORA_MODULE; do
  grep -qF "$place" "$tmp/err" || fail "the error does not name $place: $(cat "$tmp/err")"
done

# The example host against the installed package: find_package ...
cmake -S "$src/examples" -B "$tmp/examples" -DCMAKE_PREFIX_PATH="$p" -DCMAKE_C_COMPILER="$cc" \
  > "$tmp/examples.log" || { cat "$tmp/examples.log" >&2; fail "find_package(zorez_ora)"; }
cmake --build "$tmp/examples" > "$tmp/examples-build.log" || { cat "$tmp/examples-build.log" >&2; fail "example build"; }
bash "$src/tests/tool/counts_match.sh" "$p/$bindir/emfhost" "$sample" "$tmp/examples/count_commands"
if [ "$render" = 1 ]; then
  [ -x "$tmp/examples/render_file" ] || fail "find_package(zorez_ora) gave no zorez_ora::render"
  bash "$src/tests/tool/render_file_match.sh" "$p/$bindir/emfhost" "$tmp/examples/render_file" "$sample"
fi

# ... and pkg-config.
if command -v pkg-config > /dev/null; then
  flags=$(PKG_CONFIG_PATH=$p/$libdir/pkgconfig pkg-config --cflags --libs zorez_ora)
  # shellcheck disable=SC2086
  "$cc" -std=c99 -Wall -o "$tmp/count_pc" "$src/examples/count_commands.c" $flags -Wl,-rpath,"$p/$libdir"
  bash "$src/tests/tool/counts_match.sh" "$p/$bindir/emfhost" "$sample" "$tmp/count_pc"
  [ "$(PKG_CONFIG_PATH=$p/$libdir/pkgconfig pkg-config --variable=module zorez_ora)" -ef \
    "$p/$plugindir/zorez_ora.so" ] || fail "pkg-config's module variable"
  if [ "$render" = 1 ]; then
    flags=$(PKG_CONFIG_PATH=$p/$libdir/pkgconfig pkg-config --cflags --libs zorez_ora_render)
    # shellcheck disable=SC2086
    "$cc" -std=c99 -Wall -pedantic -o "$tmp/render_pc" "$src/examples/render_file.c" $flags -Wl,-rpath,"$p/$libdir"
    bash "$src/tests/tool/render_file_match.sh" "$p/$bindir/emfhost" "$tmp/render_pc" "$sample"
  fi
else
  echo "pkg-config is not installed: the pkg-config build is left out"
fi
echo "install test passed"
