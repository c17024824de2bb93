#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""contact_sheet: every metafile of a folder as a thumbnail in one PNG, in
a grid, each captioned with its file name.

    contact_sheet.py [--columns N] [--size PX] FOLDER OUT.png

Only the zorez_ora package and the standard library: each thumbnail is the
package's RGBA pixels of the file drawn to fit a PX x PX box; each caption
is a small metafile written here (one line of text) and drawn the same way;
the sheet is written as a PNG with zlib. A file that cannot be read gets its
error written in its cell.
"""
import argparse
import os
import struct
import sys
import zlib

import zorez_ora

CAPTION = 18  # caption height in pixels
GAP = 8


# ---- A caption as a metafile ------------------------------------------------------
def _record(kind, body):
    return struct.pack("<II", kind, 8 + len(body)) + body


def caption_emf(text, width, height):
    """A metafile width x height device pixels that writes text centred in
    black, in a sans-serif font of 3/4 its height."""
    records = []
    face = "Liberation Sans".encode("utf-16-le").ljust(64, b"\0")
    font = struct.pack("<5i8B", -(height * 3 // 4), 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 4, 0) + face
    records.append(_record(82, struct.pack("<I", 1) + font))  # EMR_EXTCREATEFONTINDIRECTW
    records.append(_record(37, struct.pack("<I", 1)))  # EMR_SELECTOBJECT
    records.append(_record(24, struct.pack("<I", 0)))  # EMR_SETTEXTCOLOR black
    records.append(_record(18, struct.pack("<I", 1)))  # EMR_SETBKMODE transparent
    records.append(_record(22, struct.pack("<I", 6)))  # EMR_SETTEXTALIGN centre, top
    chars = text.encode("utf-16-le")
    string = chars.ljust((len(chars) + 3) & ~3, b"\0")
    body = struct.pack("<4iIff", 0, 0, width, height, 1, 0.0, 0.0)  # bounds, GM_COMPATIBLE, scales
    body += struct.pack("<2iIII4iI", width // 2, height // 8, len(text), 76, 0, 0, 0, width, height, 0)
    records.append(_record(84, body + string))  # EMR_EXTTEXTOUTW
    records.append(_record(14, struct.pack("<III", 0, 16, 20)))  # EMR_EOF
    # The reference device: 1000 pixels in 264 mm, 96 pixels an inch.
    frame = (0, 0, width * 2640 // 100, height * 2640 // 100)
    size = 88 + sum(len(r) for r in records)
    header = struct.pack("<4i4i4I2H3I4i", 0, 0, width - 1, height - 1, *frame,
                         0x464D4520, 0x10000, size, len(records) + 1, 2, 0, 0, 0, 0, 1000, 1000, 264, 264)
    return _record(1, header) + b"".join(records)


def fitted(text, width, height):
    """The text cut to what fits one line of width pixels."""
    most = max(1, int(width / (height * 0.45)))
    return text if len(text) <= most else text[:most - 1] + "\u2026"


# ---- The sheet ----------------------------------------------------------------------
def paste(sheet, sheet_width, pixels, left, top):
    """Copies opaque RGBA pixels (drawn over white) into the sheet, a
    bytearray of RGB rows, at (left, top)."""
    stride = pixels.width * 4
    for y in range(pixels.height):
        row = bytearray(pixels.data[y * stride:(y + 1) * stride])
        del row[3::4]
        at = ((top + y) * sheet_width + left) * 3
        sheet[at:at + len(row)] = row


def write_png(path, width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def caption(text, width):
    """One line of text drawn width x CAPTION pixels over white."""
    with zorez_ora.open(caption_emf(fitted(text, width, CAPTION), width, CAPTION)) as doc:
        return doc.to_rgba(width=width, height=CAPTION)


def thumbnail(path, size):
    """The file's picture fitted to size x size, or its error."""
    try:
        with zorez_ora.open(path) as doc:
            return doc.to_rgba(width=size, height=size, fit=True), None
    except zorez_ora.ZoraError as e:
        return None, str(e)


def contact_sheet(paths, out, columns=4, size=160):
    """Draws paths into one sheet at out; returns (columns, rows)."""
    columns = max(1, min(columns, len(paths)))
    rows = (len(paths) + columns - 1) // columns
    cell_w, cell_h = size + GAP, size + CAPTION + GAP
    width, height = columns * cell_w + GAP, rows * cell_h + GAP
    sheet = bytearray(b"\xff" * (width * height * 3))
    for i, path in enumerate(paths):
        left, top = GAP + (i % columns) * cell_w, GAP + (i // columns) * cell_h
        picture, error = thumbnail(path, size)
        if picture is not None:
            paste(sheet, width, picture, left + (size - picture.width) // 2, top + (size - picture.height) // 2)
        else:
            paste(sheet, width, caption(error, size), left, top + (size - CAPTION) // 2)
        paste(sheet, width, caption(os.path.basename(path), size), left, top + size)
    write_png(out, width, height, sheet)
    return columns, rows


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("folder")
    ap.add_argument("out")
    ap.add_argument("--columns", type=int, default=4)
    ap.add_argument("--size", type=int, default=160)
    a = ap.parse_args(argv[1:])
    paths = sorted(os.path.join(a.folder, n) for n in os.listdir(a.folder) if n.lower().endswith(".emf"))
    if not paths:
        sys.stderr.write("contact_sheet: no .emf files in %s\n" % a.folder)
        return 1
    columns, rows = contact_sheet(paths, a.out, a.columns, a.size)
    print("%s: %d files, %d x %d" % (a.out, len(paths), columns, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
