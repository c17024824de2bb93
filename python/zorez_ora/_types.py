# SPDX-License-Identifier: MIT
"""The values a Document hands out."""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import NamedTuple, Optional, Tuple

from . import _images, _trace

Rect = Tuple[int, int, int, int]


@dataclass(frozen=True)
class Info:
    """What a metafile says about itself, and how the module reads it.

    From the file's header record: ``bounds`` (device units), ``frame``
    (0.01 mm), ``version``, ``records`` (nRecords), ``handles``,
    ``device`` (reference device in pixels), ``millimetres`` (its size in
    mm), ``description``. From the module's graphics header:
    ``picture_frame`` (reference device pixels, or 0.01 mm when the header
    gives no device size) and ``resolution`` (pixels per inch, (0, 0) then).
    ``width`` and ``height``: the picture's pixels at 96 dpi (None without
    libzora_render). ``size``: the input's bytes.
    """
    size: int
    bounds: Rect
    frame: Rect
    version: int
    records: int
    handles: int
    device: Tuple[int, int]
    millimetres: Tuple[int, int]
    description: str
    picture_frame: Rect
    resolution: Tuple[int, int]
    width: Optional[int]
    height: Optional[int]
    module_version: str


@dataclass(frozen=True)
class TextRun:
    """One text record's characters as drawn. Positions are pixels of the
    rendered picture at the dpi asked for, x right and y down: (x, y) is
    where the baseline starts, ``angle`` its direction in degrees
    counterclockwise, ``width`` along it (``measured``: the record's own
    spacing, else estimated). ``line`` is the reading-order line the run
    belongs to (None for a blank run), ``record`` the record that drew it
    (from 1; 0 unknown). ``color`` is 0xRRGGBB."""
    index: int
    line: Optional[int]
    record: int
    text: str
    x: float
    y: float
    angle: float
    width: float
    measured: bool
    height: float
    face: str
    weight: int
    italic: bool
    color: int

    @property
    def bold(self) -> bool:
        return self.weight >= 700


class Command(NamedTuple):
    """One output routine call of the module, as the kit delivers it: the
    routine id and name, its integer arguments (signed 32-bit), and the
    bytes it points to (b"" for none)."""
    routine: int
    name: str
    ints: Tuple[int, ...]
    data: bytes

    def trace_line(self) -> str:
        """The call's line in the canonical trace (without its newline)."""
        return _trace.line(self.name, self.ints, self.data, (self.routine & 0xFFFF) in _trace.WITH_BYTES)


@dataclass(frozen=True)
class Image:
    """A bitmap the document places: image object ``id``, placed at
    (x, y) with ``width`` x ``height`` in the metafile's logical units (the
    placement record, before the document's mapping). ``dib`` is the packed
    bitmap (info block of ``info_size`` bytes, then the bits); ``png`` the
    same decoded and encoded as PNG."""
    id: int
    x: int
    y: int
    width: int
    height: int
    dib: bytes = field(repr=False)
    info_size: int = 0

    @property
    def png(self) -> bytes:
        """The bitmap as PNG bytes (decoded with Pillow; a bitmap that
        carries a PNG gives that one)."""
        return _images.to_png(self.dib, self.info_size)


@dataclass(frozen=True)
class Pixels:
    """A picture as 8-bit RGBA, straight alpha, rows top first, no padding."""
    width: int
    height: int
    data: bytes = field(repr=False)
