# SPDX-License-Identifier: MIT
"""The errors of zorez_ora: one class per zora_result of the host kit, all
under ZoraError, each carrying the kit's own message."""
from __future__ import annotations

from typing import Dict, Optional, Type


class ZoraError(Exception):
    """A failure of the host kit or the renderer.

    ``result`` is the kit's zora_result code (0 for failures found by the
    package itself), ``name`` what zora_strerror calls it, ``message`` the
    detail (zora_last_message); str() of the error is the detail, preceded
    by the name when the detail does not already say it. An error of
    zorez_ora.trace() keeps the lines traced before it in ``trace``.
    """

    result = 0
    trace = ""

    def __init__(self, message: str, name: str = "", result: Optional[int] = None):
        self.message = message
        self.name = name
        if result is not None:
            self.result = result
        text = message or name
        if name and message and not message.startswith(name):
            text = "%s: %s" % (name, message)
        super().__init__(text)


class LibraryNotFoundError(ZoraError, ImportError):
    """libzora_host or libzora_render cannot be found or loaded."""


class ArgumentError(ZoraError, ValueError):
    """ZORA_KIT_E_ARGUMENT: an argument or option out of range."""
    result = 1


class ModuleError(ZoraError):
    """ZORA_KIT_E_MODULE: the module (or the renderer's cairo plugin) cannot be loaded."""
    result = 2


class OpenError(ZoraError, OSError):
    """ZORA_KIT_E_OPEN: the input cannot be opened."""
    result = 3


class NotEMFError(ZoraError, ValueError):
    """ZORA_KIT_E_NOT_EMF: the input is not an Enhanced Metafile."""
    result = 4


class OutOfMemoryError(ZoraError, MemoryError):
    """ZORA_KIT_E_NO_MEMORY: host memory, or memory for the picture, ran out."""
    result = 5


class OrderError(ZoraError):
    """ZORA_KIT_E_ORDER: a call out of order (a closed document among them)."""
    result = 6


class ModuleFailure(ZoraError):
    """ZORA_KIT_E_MODULE_FAIL: the module answered an open or read with an error."""
    result = 7


class ImageError(ZoraError):
    """ZORA_KIT_E_IMAGE: the module declined to open an image, or its bitmap
    cannot be made a PNG."""
    result = 8


class InputError(ZoraError, OSError):
    """ZORA_KIT_E_IO: the input could not be read."""
    result = 9


class UnfinishedError(ZoraError):
    """ZORA_KIT_E_UNFINISHED: the document did not finish within the reads allowed."""
    result = 10


class WriteError(ZoraError, OSError):
    """ZORA_KIT_E_WRITE: an output could not be written."""
    result = 11


_BY_RESULT: Dict[int, Type[ZoraError]] = {
    c.result: c for c in (ArgumentError, ModuleError, OpenError, NotEMFError, OutOfMemoryError,
                          OrderError, ModuleFailure, ImageError, InputError, UnfinishedError, WriteError)}


def from_result(result: int, name: str, message: str) -> ZoraError:
    """The error of a zora_result other than ZORA_KIT_OK."""
    cls = _BY_RESULT.get(result, ZoraError)
    return cls(message, name, result)
