# SPDX-License-Identifier: MIT
"""The process's one host kit: the libraries loaded once, the module loaded
once, and a document of the kit's own for every use.

The kit drives different documents on different threads at once (each
document's host memory and options are its own), and every use here makes,
reads and frees a document of its own, so threads share no document. Every
C call releases the GIL, so calls of zorez_ora from several threads draw at
the same time. LOCK only guards making the kit itself.
"""
from __future__ import annotations

import ctypes
import os
import threading
from contextlib import contextmanager
from typing import Callable, Dict, Iterator, List, Optional, Sequence, Tuple, Union

from . import _capi
from .errors import from_result

LOCK = threading.RLock()


class Source:
    """What a document is read from: a file's path, or bytes in memory."""

    def __init__(self, path: Optional[bytes] = None, data: Optional[bytes] = None, name: str = "<bytes>"):
        self.path, self.data, self.name = path, data, name

    @classmethod
    def of(cls, source: Union[str, bytes, bytearray, memoryview, "os.PathLike[str]", object]) -> "Source":
        if isinstance(source, (bytes, bytearray, memoryview)):
            return cls(data=bytes(source))
        if isinstance(source, (str, os.PathLike)):
            return cls(path=os.fsencode(source), name=os.fsdecode(source))
        read = getattr(source, "read", None)
        if read is None:
            raise TypeError("zorez_ora.open takes a path, bytes or a binary file object, not %s"
                            % type(source).__name__)
        data = read()
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError("the file object's read() gave %s, not bytes: open the file in binary mode"
                            % type(data).__name__)
        return cls(data=bytes(data), name=str(getattr(source, "name", "<file>")))


class Kit:
    """libzora_host with the module loaded, and libzora_render when asked for."""

    def __init__(self) -> None:
        self.host = _capi.load_host()
        self.handle = ctypes.c_void_p()
        self.check(self.host.zora_kit_load(None, ctypes.byref(self.handle)))
        self.names: Dict[int, str] = _capi.routine_names(self.host)
        self._render: Optional[Tuple[ctypes.CDLL, Callable[..., None]]] = None

    def check(self, result: int) -> None:
        """Raises the ZoraError of a zora_result other than ZORA_KIT_OK."""
        if result != 0:
            raise from_result(result, *_capi.describe(result, self.host))

    def render(self) -> Tuple[ctypes.CDLL, Callable[..., None]]:
        """libzora_render and its zora_render_options_init (loaded once)."""
        if self._render is None:
            self._render = _capi.load_render(self.host)
        return self._render

    def module_version(self) -> str:
        return (self.host.zora_kit_module_version(self.handle) or b"").decode("utf-8", "replace")

    def module_path(self) -> str:
        return os.fsdecode(self.host.zora_kit_module_path(self.handle) or b"")

    @contextmanager
    def document(self, options: Sequence[Tuple[int, int]] = ()) -> Iterator[ctypes.c_void_p]:
        """A new document (with the kit options given), freed after; used
        by the calling thread alone."""
        doc = ctypes.c_void_p()
        self.check(self.host.zora_doc_new(self.handle, ctypes.byref(doc)))
        try:
            for option, value in options:
                self.check(self.host.zora_doc_set_option(doc, option, value))
            yield doc
        finally:
            self.host.zora_doc_free(doc)

    def open(self, doc: ctypes.c_void_p, source: Source) -> None:
        if source.data is not None:
            self.check(self.host.zora_doc_open_memory(doc, source.data, len(source.data)))
        else:
            self.check(self.host.zora_doc_open_file(doc, source.path))

    def read_at(self, doc: ctypes.c_void_p, offset: int, n: int) -> bytes:
        """Up to n bytes of the input from offset (fewer at its end)."""
        buf = ctypes.create_string_buffer(n)
        got = ctypes.c_size_t()
        self.check(self.host.zora_doc_read_at(doc, offset, buf, n, ctypes.byref(got)))
        return buf.raw[:got.value]

    def image(self, doc: ctypes.c_void_p, base: int, locator: int, limit: int, chunk: int = 65536) -> bytes:
        """The packed bitmap an SoSpecialRef announced, read to its end (or
        past limit bytes, where only a damaged record's filler can be)."""
        img = ctypes.c_void_p()
        self.check(self.host.zora_image_open(doc, base, locator, ctypes.byref(img)))
        out, buf, got = bytearray(), ctypes.create_string_buffer(chunk), ctypes.c_uint32()
        try:
            while len(out) <= limit:
                if self.host.zora_image_read(img, buf, chunk, ctypes.byref(got)) != 0 or got.value == 0:
                    break
                out += buf.raw[:got.value]
        finally:
            self.host.zora_image_close(img)
        return bytes(out)


class Callbacks:
    """Keeps the first exception a Python callback raised inside a C call,
    to raise it once the call has returned (ctypes would only print it)."""

    def __init__(self) -> None:
        self.error: Optional[BaseException] = None
        self._keep: List[object] = []

    def wrap(self, fntype: type, fn: Callable[..., object], failed: object = 0) -> object:
        def guarded(*args: object) -> object:
            if self.error is not None:
                return failed
            try:
                return fn(*args)
            except BaseException as e:  # raised again by reraise()
                self.error = e
                return failed
        c = fntype(guarded)
        self._keep.append(c)
        return c

    def reraise(self) -> None:
        if self.error is not None:
            error, self.error = self.error, None
            raise error


_KIT: Optional[Kit] = None


def kit() -> Kit:
    """The process's kit, made on first use."""
    global _KIT
    with LOCK:
        if _KIT is None:
            _KIT = Kit()
        return _KIT

