# SPDX-License-Identifier: MIT
"""zorez_ora: Enhanced Metafiles read through the zorez_ora module, from
Python. A thin layer over the C APIs of the host kit (libzora_host) and the
rendering library (libzora_render), with ctypes alone.

    import zorez_ora
    with zorez_ora.open("picture.emf") as doc:     # a path, bytes or a binary file
        print(doc.info().frame, doc.text())
        png = doc.render("png", dpi=150)           # "svg", "pdf" too
        pixels = doc.to_array(width=400)           # NumPy (h, w, 4) uint8 RGBA

Errors are ZoraError subclasses carrying the kit's message. Rendering (and
every other C call) runs without the GIL; documents of one process are read
one at a time, whichever thread asks.
"""
from __future__ import annotations

import os
from typing import BinaryIO, Optional, Union

from . import _paths
from ._document import Document
from ._kit import Source, kit
from ._trace import run as _run_trace
from ._types import Command, Image, Info, Pixels, TextRun
from .errors import (ArgumentError, ImageError, InputError, LibraryNotFoundError, ModuleError, ModuleFailure,
                     NotEMFError, OpenError, OrderError, OutOfMemoryError, UnfinishedError, WriteError,
                     ZoraError)

__version__ = "1.0.0"
__all__ = ["open", "trace", "sample_path", "module_version", "Document", "Info", "TextRun", "Command", "Image",
           "Pixels", "ZoraError", "LibraryNotFoundError", "ArgumentError", "ModuleError", "OpenError",
           "NotEMFError", "OutOfMemoryError", "OrderError", "ModuleFailure", "ImageError", "InputError",
           "UnfinishedError", "WriteError"]

SourceLike = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, BinaryIO]


def open(source: SourceLike) -> Document:  # noqa: A001 - the package's verb, as io.open
    """Opens a metafile: a path, bytes, or a binary file object (read whole
    now). Raises NotEMFError for data that is no Enhanced Metafile, OpenError
    for a file that cannot be opened."""
    return Document(Source.of(source))


def trace(source: SourceLike, images: bool = False) -> str:
    """The canonical trace of an input, as ``emfhost trace`` prints it (with
    images=True, as ``emfhost trace --images``). An input the module refuses
    raises its ZoraError, whose ``trace`` attribute holds the lines printed
    before."""
    text, error = _run_trace(kit(), Source.of(source), images)
    if error is not None:
        error.trace = text
        raise error
    return text


def module_version() -> str:
    """The module's version string."""
    return kit().module_version()


def sample_path() -> Optional[str]:
    """The sample metafile installed with the libraries (None when the
    package records no install, or the file is not there)."""
    if not _paths.DATADIR:
        return None
    path = os.path.join(_paths.DATADIR, "sample.emf")
    return path if os.path.exists(path) else None
