# SPDX-License-Identifier: MIT
"""The packed bitmaps a document places (info block, then bits, as the
module's image stream gives them) as PNG, decoded by Pillow (Debian
python3-pil), which is imported only when a PNG is asked for.

The bitmap goes to Pillow behind a BITMAPFILEHEADER, with the repair image
tools need (a colour table shorter than a biClrUsed of 0 implies gets
biClrUsed set to the colours present); a BI_PNG bitmap is the PNG it
carries, a BI_JPEG one the JPEG it carries, decoded.
"""
from __future__ import annotations

import io
import struct

from .errors import ImageError

BI_JPEG, BI_PNG = 4, 5


def _u32(b: bytes, at: int) -> int:
    return struct.unpack_from("<I", b, at)[0] if at + 4 <= len(b) else 0


def info_length(dib: bytes, cb_bmi: int) -> int:
    """The length of the info block at the front of the packed bitmap, by
    the module's rule: the header and the colour table its fields imply, no
    more than the record's cbBmiSrc; the header alone from 16 bits a pixel
    on."""
    if len(dib) < 40:
        return len(dib)
    bi_size, bit_count, clr_used = _u32(dib, 0), _u32(dib, 12) >> 16, _u32(dib, 32)
    info = bi_size
    if clr_used != 0 or bit_count < 16:
        implied = bi_size + (4 * clr_used if clr_used != 0 else 4 << bit_count)
        info = implied if cb_bmi > implied else cb_bmi
    return min(info, len(dib))


def bmp_file(dib: bytes, info: int) -> bytes:
    """The packed bitmap as a .bmp file's bytes."""
    bmp = bytearray(b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + info) + dib)
    bi_size, bit_count = _u32(dib, 0), _u32(dib, 12) >> 16
    present = (info - bi_size) // 4 if info > bi_size else 0
    if len(dib) >= 40 and _u32(dib, 32) == 0 and bit_count <= 8 and 0 < present < (1 << bit_count):
        struct.pack_into("<I", bmp, 14 + 32, present)
    return bytes(bmp)


def to_png(dib: bytes, info: int) -> bytes:
    """The packed bitmap as PNG bytes; ImageError when it cannot be decoded."""
    compression = _u32(dib, 16)
    if len(dib) >= 40 and compression == BI_PNG:
        return dib[info:]
    try:
        from PIL import Image as PILImage
    except ImportError as e:
        raise ImageError("PNG images need Pillow (Debian python3-pil): %s" % e) from None
    if len(dib) >= 40 and compression == BI_JPEG:
        data = dib[info:]
    else:
        data = bmp_file(dib, info)
    try:
        with PILImage.open(io.BytesIO(data)) as picture:
            out = io.BytesIO()
            picture.save(out, format="PNG")
            return out.getvalue()
    except Exception as e:  # Pillow's own errors: the bitmap is damaged or of a kind it lacks
        raise ImageError("the bitmap cannot be decoded: %s" % e) from None
