#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What libzora_render.so and its plugin export: the library its C API (the
# functions of include/zorez_ora/render.h, every one of them), the plugin
# its two entry points; no C++ name of the renderer inside either.
#
#   exports.sh LIBZORA_RENDER ZORA_CAIRO_PLUGIN
set -euo pipefail
lib=$1 plugin=$2
header=$(dirname "$0")/../../../include/zorez_ora/render.h
fail() { echo "exports: $*" >&2; exit 1; }

# Defined dynamic symbols, without versions (nor the symbols naming the
# version nodes, of type A), sanitizer markers left out.
defined() {
  nm -D --defined-only "$1" | awk '$2 != "w" && $2 != "v" && $2 != "A" { sub(/@.*/, "", $3); print $3 }' |
    grep -v '^__odr_asan' | sort -u
}

have=$(defined "$lib")
want=$(grep -oE 'ZORA_RENDER_API [^(]*\b(zora_render_[a-z_]+)\(' "$header" |
  grep -oE 'zora_render_[a-z_]+\($' | tr -d '(' | sort -u)
[ -n "$want" ] || fail "no functions found in $header"
[ "$have" = "$want" ] || fail "$lib exports
$have
and the header declares
$want"
for name in $have; do
  nm -D --defined-only "$lib" | grep -qE " T $name(@|$)" || fail "$name is not a function"
done

have=$(defined "$plugin")
[ "$have" = "$(printf 'zora_cairo_interface\nzora_cairo_painter')" ] || fail "$plugin exports
$have"
echo "exports: the C API alone"
