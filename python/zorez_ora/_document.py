# SPDX-License-Identifier: MIT
"""Document: one metafile, read through the host kit as often as asked.

The kit reads a document once, so each method opens the input anew, drives
it to its end and frees it; a Document holds only its source (a path, or
the bytes it was given) and what its header said.
"""
from __future__ import annotations

import ctypes
import struct
from typing import Any, Callable, List, Optional, Tuple

from . import _capi, _images, _trace
from ._kit import Callbacks, Kit, Source, kit
from ._render import Rendering
from ._types import Command, Image, Info, TextRun
from .errors import ArgumentError, LibraryNotFoundError, OrderError

SO_OBJECT_BEGIN, SO_PLACE_OBJECT, SO_SPECIAL_REF = 49, 75, 147
IMAGE_KIND = 0xA0090000
MASK = 0xFFFFFFFF


class Document(Rendering):
    """One Enhanced Metafile. Made by zorez_ora.open(); a context manager.

    Every method reads the document through the module from its start; the
    C calls (rendering above all) run without the GIL, one document of the
    process at a time.
    """

    def __init__(self, source: Source):
        self._source: Optional[Source] = source
        self.name = source.name
        self._info = self._read_info()

    # ---- Life -------------------------------------------------------------------
    def close(self) -> None:
        """Lets go of the source (the bytes it was opened with); every
        method after raises OrderError. Closing twice does nothing."""
        self._source = None

    @property
    def closed(self) -> bool:
        return self._source is None

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *_exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return "<zorez_ora.Document %r%s>" % (self.name, " closed" if self.closed else "")

    def _open(self) -> Tuple[Kit, Source]:
        if self._source is None:
            raise OrderError("the document %s is closed" % self.name)
        return kit(), self._source

    # ---- What it says -------------------------------------------------------------
    def _read_info(self) -> Info:
        k, source = self._open()
        with k.document() as doc:
            k.open(doc, source)
            head = k.read_at(doc, 0, 88).ljust(88, b"\0")
            size = ctypes.c_uint64()
            k.check(k.host.zora_doc_input_size(doc, ctypes.byref(size)))
            graphics = ctypes.create_string_buffer(48)
            k.check(k.host.zora_doc_graphics_header(doc, graphics, 48))
            count, offset = struct.unpack_from("<II", head, 60)
            text = k.read_at(doc, offset, 2 * min(count, 65536)) if count and offset else b""
            width = height = None
            try:
                lib, _init = k.render()
                w, h = ctypes.c_int32(), ctypes.c_int32()
                if lib.zora_render_size(doc, None, ctypes.byref(w), ctypes.byref(h)) == 0:
                    width, height = w.value, h.value
            except LibraryNotFoundError:
                pass  # the picture's size needs the renderer
        i = struct.unpack_from("<8i", head, 8)
        frame = struct.unpack_from("<4i", graphics.raw, 4)
        dpi = struct.unpack_from("<2I", graphics.raw, 20)
        description = text[:len(text) & ~1].decode("utf-16-le", "replace").rstrip("\0").replace("\0", "|")
        return Info(size=size.value, bounds=i[:4], frame=i[4:], version=struct.unpack_from("<I", head, 44)[0],
                    records=struct.unpack_from("<I", head, 52)[0], handles=struct.unpack_from("<H", head, 56)[0],
                    device=struct.unpack_from("<2i", head, 72), millimetres=struct.unpack_from("<2i", head, 80),
                    description=description, picture_frame=frame, resolution=dpi, width=width, height=height,
                    module_version=k.module_version())

    def info(self) -> Info:
        """The header's facts (read when the document was opened)."""
        self._open()
        return self._info

    # ---- What the module says -------------------------------------------------------
    def commands(self) -> List[Command]:
        """Every output routine call of the module, in order, as the kit
        delivers them (the kit answers SoSignalBreak and numbers patterns
        and gradients itself)."""
        k, source = self._open()
        calls: List[Command] = []
        names = k.names

        def on_call(_user: Any, routine: int, ints: Any, nints: int, data: Any, nbytes: int) -> int:
            calls.append(Command(routine, names.get(routine & 0xFFFF, "?"), tuple(ints[:nints]) if nints else (),
                                 ctypes.string_at(data, nbytes) if nbytes else b""))
            return 0
        self._drive(k, source, on_call)
        return calls

    def trace(self, images: bool = False) -> str:
        """The canonical trace, as ``emfhost trace`` (``--images``) prints it."""
        k, source = self._open()
        text, error = _trace.run(k, source, images)
        if error is not None:
            raise error
        return text

    def _drive(self, k: Kit, source: Source, on_call: Callable[..., int],
               opened: Optional[Callable[[ctypes.c_void_p], None]] = None) -> None:
        guard = Callbacks()
        with k.document() as doc:
            if opened:
                opened(doc)
            k.check(k.host.zora_doc_on_all(doc, guard.wrap(_capi.CALL_FN, on_call), None))
            k.open(doc, source)
            r = k.host.zora_doc_read_all(doc)
            guard.reraise()
            k.check(r)

    def images(self) -> List[Image]:
        """The bitmaps the document places, in placement order, each read
        when it is placed (``Image.png`` decodes one as PNG)."""
        k, source = self._open()
        found: List[Image] = []
        refs: dict = {}
        state = {"current": 0, "doc": None}
        limit = 2 * self._info.size  # past this only a damaged record's filler is read

        def on_call(_user: Any, routine: int, ints: Any, nints: int, data: Any, nbytes: int) -> int:
            v = [x & MASK for x in ints[:nints]] if nints else []
            if routine == SO_OBJECT_BEGIN and nints >= 2 and v[0] == IMAGE_KIND:
                state["current"] = v[1]
            elif routine == SO_SPECIAL_REF and nints == 3:
                refs[state["current"]] = (v[1], v[2])
            elif routine == SO_PLACE_OBJECT and nints >= 2 and v[1] in refs:
                doc = state["doc"]
                base, locator = refs[v[1]]
                dib = k.image(doc, base, locator, limit)
                cb_bmi = struct.unpack("<I", k.read_at(doc, locator + 4, 4).ljust(4, b"\0"))[0]
                place = ctypes.string_at(data, nbytes).ljust(188, b"\0") if nbytes else bytes(188)
                x, y = struct.unpack_from("<2i", place, 8)
                w, h = struct.unpack_from("<2i", place, 76)
                found.append(Image(v[1], x, y, w, h, dib, _images.info_length(dib, cb_bmi)))
            return 0
        self._drive(k, source, on_call, lambda doc: state.__setitem__("doc", doc))
        return found

    def _text_items(self, dpi: float, emfplus: str) -> Tuple[List[TextRun], List[str]]:
        if emfplus not in ("auto", "off"):
            raise ArgumentError("emfplus %r is none of auto, off" % (emfplus,))
        k, source = self._open()
        runs: List[TextRun] = []
        lines: List[str] = []

        def keep(_user: Any, item: Any) -> int:
            i = item.contents
            text = (i.text or b"").decode("utf-8", "replace")
            if i.kind == _capi.ZORA_TEXT_LINE:
                lines.append(text)
            else:
                runs.append(TextRun(i.index, None if i.line == MASK else i.line, i.record, text, i.x, i.y,
                                    i.angle, i.width, bool(i.measured), i.height,
                                    (i.face or b"").decode("utf-8", "replace"), i.weight, bool(i.italic),
                                    i.color))
            return 0
        guard = Callbacks()
        with k.document() as doc:
            k.check(k.host.zora_doc_set_option(doc, _capi.ZORA_OPT_EMFPLUS, 1 if emfplus == "auto" else 0))
            k.open(doc, source)
            r = k.host.zora_text(doc, float(dpi), guard.wrap(_capi.TEXT_FN, keep, 1), None)
            guard.reraise()
            k.check(r)
        return runs, lines

    def text(self, emfplus: str = "auto") -> List[str]:
        """The text as drawn, one string per line in reading order (runs on
        one baseline joined left to right; lines top to bottom). emfplus:
        "auto" reads a file's EMF+ strings (its GDI text only where EMF+
        hands the drawing to GDI), "off" the GDI text alone."""
        return self._text_items(96.0, emfplus)[1]

    def text_runs(self, dpi: float = 96.0, emfplus: str = "auto") -> List[TextRun]:
        """Every text run in drawing order, positioned in pixels of the
        picture drawn at dpi (emfplus as for text())."""
        return self._text_items(dpi, emfplus)[0]
