#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install layout follows GNUInstallDirs wherever LIBDIR lies: the
# project is configured (not built) with a lib64 and with a multiarch
# LIBDIR, and every install destination, emfhost's search path and RUNPATH,
# the pkg-config prefix and the CMake package's module path are checked in
# what CMake generated. (install_test.sh installs and uses the build's own
# layout.)
#
#   install_layout.sh SOURCE_DIR RENDER(0|1) [GENERATOR]
set -euo pipefail
src=$1 render=$2 generator=${3:-Ninja}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install layout: $*" >&2; exit 1; }
[ "$render" = 1 ] && render=ON || render=OFF

# prefix | LIBDIR | emfhost's folder to the module's | the .pc file's way up to the prefix
while IFS='|' read -r prefix libdir bin_to_plugins pc_up; do
  b=$tmp/$(echo "$libdir" | tr / _)
  cmake -S "$src" -B "$b" -G "$generator" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$libdir" \
    -DZORA_TESTS=OFF -DZORA_RENDER="$render" > "$b.log" 2>&1 || { cat "$b.log" >&2; fail "configure with $libdir"; }
  # Every destination of the project's own files, prefix taken off.
  dests=$(grep -rhoE 'INSTALL DESTINATION "\$\{CMAKE_INSTALL_PREFIX\}/[^"]*"' "$b" --include=cmake_install.cmake |
    sed 's/.*PREFIX}\///; s/"$//' | sort -u)
  for want in bin "$libdir" "$libdir/zorez_ora" "$libdir/pkgconfig" "$libdir/cmake/zorez_ora" include/zorez_ora \
    share/zorez_ora share/man/man1 share/bash-completion/completions share/mime/packages; do
    grep -qx "$want" <<<"$dests" || fail "with LIBDIR $libdir nothing goes to $want: $dests"
  done
  for never in lib lib/zorez_ora lib/pkgconfig lib/cmake/zorez_ora; do
    ! grep -qx "$never" <<<"$dests" || fail "with LIBDIR $libdir something still goes to $never"
  done
  grep -rqF -- "-DZORA_BIN_TO_PLUGINDIR=\\\"$bin_to_plugins\\\"" "$b/build.ninja" ||
    fail "emfhost looks for its module elsewhere than $bin_to_plugins"
  grep -qF "\$ORIGIN/${bin_to_plugins%/zorez_ora}\")" "$b/cmake_install.cmake" ||
    fail "emfhost's RUNPATH is not \$ORIGIN/${bin_to_plugins%/zorez_ora}"
  grep -qx "prefix=\${pcfiledir}/$pc_up" "$b/zorez_ora.pc" || fail "zorez_ora.pc: $(head -3 "$b/zorez_ora.pc")"
  grep -qx "libdir=\${prefix}/$libdir" "$b/zorez_ora.pc" || fail "zorez_ora.pc's libdir: $(head -3 "$b/zorez_ora.pc")"
  grep -qF "\${PACKAGE_PREFIX_DIR}/$libdir/zorez_ora/zorez_ora.so" "$b/zorez_ora-config.cmake" ||
    fail "the CMake package's module path: $(grep MODULE_PATH "$b/zorez_ora-config.cmake")"
done <<'EOF'
/opt/zora|lib64|../lib64/zorez_ora|../..
/usr|lib/x86_64-linux-gnu|../lib/x86_64-linux-gnu/zorez_ora|../../..
EOF
echo "install layout passed"
