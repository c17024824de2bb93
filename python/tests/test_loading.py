# SPDX-License-Identifier: MIT
"""Finding the libraries: $ZOREZ_ORA_LIBDIR, then the folder recorded at
install, then the loader's path; one error naming every place looked in;
the module's own failure to load as the kit reports it. Each case runs in
a fresh interpreter (a process loads its kit once)."""
import os
import subprocess
import sys

import pytest

from conftest import PACKAGE_SOURCE

LIBDIR = os.environ.get("ZOREZ_ORA_LIBDIR", "")
PROBE = """
import sys, zorez_ora
from zorez_ora import _paths
_paths.LIBDIR = sys.argv[1] or None
try:
    print(zorez_ora.module_version())
except zorez_ora.ZoraError as e:
    print(type(e).__name__)
    print(e)
"""


def probe(recorded="", **env):
    clean = {k: v for k, v in os.environ.items()
             if k not in ("ZOREZ_ORA_LIBDIR", "LD_LIBRARY_PATH", "ZOREZ_ORA_MODULE")}
    clean.update(env, PYTHONPATH=PACKAGE_SOURCE)
    out = subprocess.run([sys.executable, "-c", PROBE, recorded], env=clean, capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    return out.stdout


@pytest.fixture(scope="module")
def libdir():
    if not LIBDIR:
        pytest.skip("ZOREZ_ORA_LIBDIR names no build tree")
    return LIBDIR


FOUND = [
    ("override", {"ZOREZ_ORA_LIBDIR": "LIBDIR"}, "/nowhere"),
    ("recorded", {}, "LIBDIR"),
    ("loader", {"LD_LIBRARY_PATH": "LIBDIR"}, ""),
]


@pytest.mark.parametrize("how, env, recorded", FOUND, ids=[f[0] for f in FOUND])
def test_the_libraries_are_found(libdir, how, env, recorded):
    env = {k: v.replace("LIBDIR", libdir) for k, v in env.items()}
    assert "=" in probe(recorded.replace("LIBDIR", libdir), **env)


NOT_FOUND = [
    # The override is the only place looked in.
    ({"ZOREZ_ORA_LIBDIR": "/nonexistent/lib"}, "/recorded",
     ["$ZOREZ_ORA_LIBDIR: /nonexistent/lib/libzora_host.so.1: not there"], ["/recorded", "loader"]),
    ({}, "/recorded/lib",
     ["the folder recorded at install: /recorded/lib/libzora_host.so.1: not there",
      "the loader's path: libzora_host.so.1: cannot open shared object file"], []),
    ({}, "", ["the loader's path: libzora_host.so.1"], ["recorded"]),
]


@pytest.mark.parametrize("env, recorded, named, unnamed", NOT_FOUND, ids=["override", "recorded", "loader"])
def test_one_error_names_every_place_looked_in(env, recorded, named, unnamed):
    out = probe(recorded, **env)
    assert out.startswith("LibraryNotFoundError\nlibzora_host.so.1 cannot be loaded; looked in:")
    for text in named:
        assert text in out
    for text in unnamed:
        assert text not in out
    assert "set ZOREZ_ORA_LIBDIR" in out


def test_a_module_that_cannot_be_loaded_is_a_module_error(libdir):
    out = probe("", ZOREZ_ORA_LIBDIR=libdir, ZOREZ_ORA_MODULE="/nonexistent/zorez_ora.so")
    assert out.startswith("ModuleError\n")
    assert "cannot be loaded" in out and "/nonexistent/zorez_ora.so" in out
