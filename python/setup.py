# SPDX-License-Identifier: MIT
"""The build step of the package (the metadata is in pyproject.toml): when
ZOREZ_ORA_PREFIX names the prefix the libraries were installed into, the
built package records it in zorez_ora/_paths.py, so that it finds them
there without any setting:

    ZOREZ_ORA_PREFIX=/usr/local pip install ./python

The libraries are taken to be in PREFIX/lib, or PREFIX/$ZOREZ_ORA_LIBDIR_NAME
when that is set (lib/x86_64-linux-gnu, say); the data in
PREFIX/share/zorez_ora.
"""
import os

from setuptools import setup
from setuptools.command.build_py import build_py

PATHS = '''# SPDX-License-Identifier: MIT
"""Where the package's libraries and data were installed (written by its
install)."""
from typing import Optional

PREFIX: Optional[str] = {prefix!r}
LIBDIR: Optional[str] = {libdir!r}
DATADIR: Optional[str] = {datadir!r}
'''


class BuildWithPaths(build_py):
    def run(self):
        super().run()
        prefix = os.environ.get("ZOREZ_ORA_PREFIX")
        if not prefix:
            return
        prefix = os.path.abspath(prefix)
        libdir = os.path.join(prefix, os.environ.get("ZOREZ_ORA_LIBDIR_NAME", "lib"))
        datadir = os.path.join(prefix, "share", "zorez_ora")
        with open(os.path.join(self.build_lib, "zorez_ora", "_paths.py"), "w", encoding="utf-8") as f:
            f.write(PATHS.format(prefix=prefix, libdir=libdir, datadir=datadir))


setup(cmdclass={"build_py": BuildWithPaths})
