#!/bin/bash
# SPDX-License-Identifier: MIT
# The host kit's dynamic symbol table holds exactly its C API (every
# ZORA_KIT_API function of host_kit.h) and the six host functions the module
# resolves from the process when it is loaded; its C++ stays inside.
# usage: kit_exports_test.sh LIBZORA_HOST.so host_kit.h
set -euo pipefail
lib=$1
header=$2

expected=$( {
    grep -o 'ZORA_KIT_API[^(]*(' "$header" | grep -o 'zora_[a-z0-9_]*'
    printf '%s\n' SYSNativeAlloc SYSNativeLock SYSNativeUnlock SYSNativeReAlloc SYSNativeFree UTGetGlobalOption
} | sort -u)
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort -u)

if [ "$(grep -c . <<<"$expected")" -lt 30 ]; then
    echo "found only $(grep -c . <<<"$expected") names in $header: the pattern has gone stale" >&2
    exit 1
fi
if [ "$expected" != "$actual" ]; then
    echo "exported but not the C API or a host function:" >&2
    comm -13 <(echo "$expected") <(echo "$actual") | c++filt >&2
    echo "in the C API or a host function but not exported:" >&2
    comm -23 <(echo "$expected") <(echo "$actual") >&2
    exit 1
fi
echo "$(grep -c . <<<"$actual") symbols, all of the C API or the host functions"
