# SPDX-License-Identifier: MIT
"""The canonical trace, line for line as ``emfhost trace`` prints it.

The kit does not export its trace formatting, so the line rules are kept
here as the host tool keeps them: the routine's name, its integer arguments
as signed 32-bit decimals, then for the routines that point to bytes (the
payloads and fixed-size records) those bytes as lowercase hex, or ``-`` when
there are none; the host's own steps as ``=`` lines. The trace host answers
SoSignalBreak 0 to code 10 and 1 to code 2, and leaves the module's buffer
size query (option 112) unanswered.
"""
from __future__ import annotations

import ctypes
import zlib
from typing import List, Optional, Sequence, Tuple

from . import _capi
from ._kit import Callbacks, Kit, Source
from .errors import ZoraError

SO_SPECIAL_REF, SO_SPECIAL_REF_END = 147, 148
# SoFontFace, SoGraphicsHeader, SoDraw, SoAttr, SoImageInfo, SoImageHeader,
# SoPlaceObject, SoMonoPattern, SoGradientBegin, SoImagePrepare.
WITH_BYTES = frozenset((32, 37, 38, 39, 44, 45, 75, 91, 92, 96))
MAX_INTS = 4
IMAGE_CHUNK = 4096

CANONICAL_ANSWERS = ((_capi.ZORA_OPT_BUFFER_KB, -1), (_capi.ZORA_OPT_BREAK_ANSWER, 0),
                     (_capi.ZORA_OPT_EOF_ANSWER, 1))


def line(name: str, ints: Sequence[int], data: Optional[bytes], with_bytes: bool) -> str:
    """One call's line (without its newline)."""
    fields = [name or "?"] + [str(i) for i in ints[:MAX_INTS]]
    if with_bytes:
        fields.append(data.hex() if data else "-")
    return " ".join(fields)


class Tracer:
    def __init__(self, kit: Kit, doc: ctypes.c_void_p, images: bool):
        self.kit, self.doc, self.images = kit, doc, images
        self.lines: List[str] = []
        self.base = self.locator = 0

    def on_call(self, _user: object, routine: int, ints: "ctypes._Pointer[ctypes.c_int32]", nints: int,
                data: "ctypes._Pointer[ctypes.c_uint8]", nbytes: int) -> int:
        values = ints[:nints] if nints else []
        raw = ctypes.string_at(data, nbytes) if nbytes else b""
        rid = routine & 0xFFFF
        self.lines.append(line(self.kit.names.get(rid, "?"), values, raw, rid in WITH_BYTES))
        if routine == SO_SPECIAL_REF and nints == 3:
            self.base, self.locator = values[1] & 0xFFFFFFFF, values[2] & 0xFFFFFFFF
        elif routine == SO_SPECIAL_REF_END and self.images:
            self.image()
        return 0  # the kit numbers patterns and gradients 1, 2, 3, ...

    def image(self) -> None:
        """``= image BASE LOCATOR R LENGTH CRC``: the announced image read to
        its end in reads of 4096 bytes."""
        host = self.kit.host
        img = ctypes.c_void_p()
        r = host.zora_image_open(self.doc, self.base, self.locator, ctypes.byref(img))
        answer = 0 if r == 0 else host.zora_doc_module_result(self.doc)
        length = crc = 0
        if img:
            buf, got = ctypes.create_string_buffer(IMAGE_CHUNK), ctypes.c_uint32()
            while host.zora_image_read(img, buf, IMAGE_CHUNK, ctypes.byref(got)) == 0 and got.value:
                crc = zlib.crc32(buf.raw[:got.value], crc)
                length += got.value
            host.zora_image_close(img)
        self.lines.append("= image %d %d %d %d %08x" % (self.base, self.locator, answer, length, crc))

    def on_step(self, _user: object, step: int, result: int, resume: int) -> None:
        if step == _capi.ZORA_STEP_OPEN:
            self.lines.append("= VwStreamOpen %d" % result)
        elif step == _capi.ZORA_STEP_SECTION:
            self.lines.append("= VwStreamSection %d" % result)
        elif step == _capi.ZORA_STEP_READ:
            self.lines.append("= VwStreamRead %d %d" % (result, resume))
        else:
            self.lines.append("= VwStreamClose")


def run(kit: Kit, source: Source, images: bool = False) -> Tuple[str, Optional[ZoraError]]:
    """The trace of one input, and the error that ended it (None when it
    read to its end). The close step is traced also after a failed open."""
    with kit.document(CANONICAL_ANSWERS) as doc:
        tracer = Tracer(kit, doc, images)
        guard = Callbacks()
        kit.check(kit.host.zora_doc_on_all(doc, guard.wrap(_capi.CALL_FN, tracer.on_call), None))
        kit.check(kit.host.zora_doc_on_step(doc, guard.wrap(_capi.STEP_FN, tracer.on_step, None), None))
        error: Optional[ZoraError] = None
        try:
            kit.open(doc, source)
            kit.check(kit.host.zora_doc_read_all(doc))
        except ZoraError as e:
            error = e
        kit.host.zora_doc_close(doc)
        guard.reraise()
    return "".join(s + "\n" for s in tracer.lines), error
