# SPDX-License-Identifier: MIT
"""The pictures of a Document, through libzora_render: PNG, SVG or PDF
bytes, straight RGBA pixels, and NumPy arrays of them.

zora_render_write and zora_render_pixels run without the GIL (the library is
loaded with ctypes.CDLL): Python threads go on while a picture is drawn,
save for the moments the library hands bytes or notes back to Python.
"""
from __future__ import annotations

import ctypes
from typing import TYPE_CHECKING, Any, Callable, List, Optional, Tuple

from . import _capi
from ._kit import Callbacks, Kit, Source
from ._types import Pixels
from .errors import ArgumentError, ZoraError

if TYPE_CHECKING:
    import numpy

FORMATS = {"png": _capi.ZORA_FORMAT_PNG, "svg": _capi.ZORA_FORMAT_SVG, "pdf": _capi.ZORA_FORMAT_PDF}
SVG_TEXT = {"text": 0, "outlines": 1}
AREAS = {"auto": 0, "frame": 1, "bounds": 2}
NoteFn = Callable[[str, int], None]


def background_value(value: object) -> int:
    """0xAARRGGBB of a background: None (white), an int 0xAARRGGBB,
    "transparent", "#RRGGBB" or "#RRGGBBAA"."""
    if value is None:
        return 0xFFFFFFFF
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        raise TypeError("background is None, 0xAARRGGBB, 'transparent', '#RRGGBB' or '#RRGGBBAA'")
    if isinstance(value, int):
        if not 0 <= value <= 0xFFFFFFFF:
            raise ArgumentError("background %#x is not a 32-bit 0xAARRGGBB" % value)
        return value
    if value == "transparent":
        return 0
    digits = value[1:] if value.startswith("#") else ""
    try:
        number = int(digits, 16) if len(digits) in (6, 8) else -1
    except ValueError:
        number = -1
    if number < 0:
        raise ArgumentError("background %r is not '#RRGGBB' or '#RRGGBBAA'" % value)
    return 0xFF000000 | number if len(digits) == 6 else ((number & 0xFF) << 24) | (number >> 8)


EMFPLUS = {"auto": 0, "off": 1}


def _choice(table: dict, what: str, value: str) -> int:
    if value not in table:
        raise ArgumentError("%s %r is none of %s" % (what, value, ", ".join(sorted(table))))
    return int(table[value])


class Rendering:
    """The drawing methods of Document (which supplies _open)."""

    def _open(self) -> Tuple[Kit, Source]:
        raise NotImplementedError

    def _options(self, k: Kit, guard: Callbacks, dpi: Optional[float], scale: Optional[float],
                 width: Optional[int], height: Optional[int], fit: bool, background: object,
                 text: str, area: str, emfplus: str, on_note: Optional[NoteFn]) -> "_capi.RenderOptions":
        _lib, init = k.render()
        o = _capi.RenderOptions()
        init(ctypes.byref(o))
        if dpi is not None:
            o.dpi = float(dpi)
        if scale is not None:
            o.scale = float(scale)
        o.width, o.height = int(width or 0), int(height or 0)
        o.fit = 1 if fit else 0
        o.background = background_value(background)
        o.svg_text = _choice(SVG_TEXT, "text", text)
        o.area = _choice(AREAS, "area", area)
        o.emfplus = _choice(EMFPLUS, "emfplus", emfplus)
        if on_note is not None:
            note = on_note
            o.on_note = guard.wrap(_capi.NOTE_FN, lambda _u, what, count: note(
                (what or b"").decode("utf-8", "replace"), count), None)
        return o

    def render(self, format: str = "png", *, dpi: Optional[float] = None, scale: Optional[float] = None,
               width: Optional[int] = None, height: Optional[int] = None, fit: bool = False,
               background: object = None, text: str = "text", area: str = "auto",
               emfplus: str = "auto", on_note: Optional[NoteFn] = None) -> bytes:
        """The picture as bytes of ``format``: "png", "svg" or "pdf".

        dpi: pixels per inch of the frame's physical size (default 96),
        times scale (default 1); or width and/or height in pixels (one
        keeps the proportions; both make that size, or with fit=True the
        largest picture inside that box with the proportions kept).
        background: None (white), 0xAARRGGBB, "transparent", "#RRGGBB" or
        "#RRGGBBAA". text (SVG): "text" elements or glyph "outlines".
        area: "auto", "frame" (the header's frame) or "bounds" (everything
        drawn). emfplus: "auto" draws a file's EMF+ records (and its GDI
        records only where EMF+ hands them the drawing), "off" the GDI
        records alone. on_note(what, count) hears what could not be drawn
        faithfully, when the picture is done.
        """
        k, source = self._open()
        fmt = _choice(FORMATS, "format", format)
        lib, _init = k.render()
        guard = Callbacks()
        o = self._options(k, guard, dpi, scale, width, height, fit, background, text, area, emfplus, on_note)
        chunks: List[bytes] = []

        def write(_user: Any, data: Any, size: int) -> int:
            chunks.append(ctypes.string_at(data, size))
            return 0
        writer = guard.wrap(_capi.WRITE_FN, write, 1)
        result = _capi.RenderResult(size=ctypes.sizeof(_capi.RenderResult))
        with k.document() as doc:
            k.open(doc, source)
            r = lib.zora_render_write(doc, fmt, ctypes.byref(o), writer, None, ctypes.byref(result))
            guard.reraise()
            k.check(r)
        return b"".join(chunks)

    def _pixels(self, into: Callable[[int, int], Tuple[Any, int]], dpi: Optional[float], scale: Optional[float],
                width: Optional[int], height: Optional[int], fit: bool, background: object, area: str,
                emfplus: str, on_note: Optional[NoteFn]) -> Any:
        k, source = self._open()
        lib, _init = k.render()
        guard = Callbacks()
        o = self._options(k, guard, dpi, scale, width, height, fit, background, "text", area, emfplus, on_note)
        result = _capi.RenderResult(size=ctypes.sizeof(_capi.RenderResult))
        with k.document() as doc:
            k.open(doc, source)
            w, h = ctypes.c_int32(), ctypes.c_int32()
            k.check(lib.zora_render_size(doc, ctypes.byref(o), ctypes.byref(w), ctypes.byref(h)))
            target, address = into(w.value, h.value)
            r = lib.zora_render_pixels(doc, ctypes.byref(o), address, w.value * 4, w.value * h.value * 4,
                                       ctypes.byref(result))
            guard.reraise()
            k.check(r)
        if (result.width, result.height) != (w.value, h.value):
            raise ZoraError("the picture is %dx%d, not the %dx%d asked for"
                            % (result.width, result.height, w.value, h.value))
        return target

    def to_rgba(self, *, dpi: Optional[float] = None, scale: Optional[float] = None,
                width: Optional[int] = None, height: Optional[int] = None, fit: bool = False,
                background: object = None, area: str = "auto", emfplus: str = "auto",
                on_note: Optional[NoteFn] = None) -> Pixels:
        """The picture as 8-bit RGBA (straight alpha, the values its PNG
        holds), with the options of render()."""
        buffers: List[Tuple[int, int, Any]] = []

        def into(w: int, h: int) -> Tuple[Any, int]:
            buf = ctypes.create_string_buffer(max(1, w * h * 4))
            buffers.append((w, h, buf))
            return buf, ctypes.addressof(buf)
        self._pixels(into, dpi, scale, width, height, fit, background, area, emfplus, on_note)
        w, h, buf = buffers[0]
        return Pixels(w, h, buf.raw[:w * h * 4])

    def to_array(self, *, dpi: Optional[float] = None, scale: Optional[float] = None,
                 width: Optional[int] = None, height: Optional[int] = None, fit: bool = False,
                 background: object = None, area: str = "auto", emfplus: str = "auto",
                 on_note: Optional[NoteFn] = None) -> "numpy.ndarray":
        """The picture as a NumPy uint8 array of shape (height, width, 4),
        RGBA with straight alpha, drawn straight into the array (NumPy is
        imported here, on first use)."""
        try:
            import numpy
        except ImportError as e:
            raise ImportError("Document.to_array needs NumPy (Debian python3-numpy): %s" % e) from None

        def into(w: int, h: int) -> Tuple[Any, int]:
            array = numpy.zeros((h, w, 4), dtype=numpy.uint8)
            return array, array.ctypes.data
        return self._pixels(into, dpi, scale, width, height, fit, background, area, emfplus, on_note)
